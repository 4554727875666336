#include "curvelib/InputFile.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "curvelib/ToolError.h"
#include "tests/support/ScratchFolder.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

// A folder of its own for the files of a test, removed afterwards.
class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no scratch folder could be made"; }
    std::string Path(const std::string& name) { return folder + "/" + name; }
    // The whole input as Read gives it, in reads of `step` bytes.
    static std::string ReadAll(InputFile& file, size_t step) {
        std::string text;
        std::string buffer(step, '\0');
        while (const size_t got = file.Read(buffer.data(), buffer.size())) text.append(buffer.data(), got);
        return text;
    }
    static std::string MessageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const InputError& error) {
            return error.what();
        }
        return "no error";
    }

    ScratchFolder scratch{"envhost-input"};
    const std::string folder = scratch.Path().u8string();
};

TEST_F(InputFileTest, RegularFileIsReadWholeAndAgainAtAnyOffset) {
    const std::string path = Path("curve.json");
    std::ofstream(path) << "0123456789";
    InputFile file(path, "curve file", 10);
    EXPECT_TRUE(file.CanReadAgain());
    EXPECT_EQ(file.KnownSize(), 10u);
    EXPECT_EQ(ReadAll(file, 3), "0123456789");
    char buffer[4];
    EXPECT_EQ(file.ReadAt(6, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Name(), "'" + path + "'");
    EXPECT_EQ(file.Source(), path);
}

TEST_F(InputFileTest, FileAboveTheLimitIsRefusedBeforeReading) {
    const std::string path = Path("large.json");
    std::ofstream(path) << "0123456789";
    EXPECT_EQ(
        MessageOf([&] { InputFile file(path, "curve file", 9); }),
        "cannot read curve file '" + path + "': it holds 10 bytes, more than the 9 bytes that a curve file may hold");
}

// Pipes named by path and FIFOs are POSIX's.
#if !defined(_WIN32)
TEST_F(InputFileTest, PipeThatGoesOnBeyondTheLimitIsStoppedThere) {
    // A pipe named as a shell's process substitution names it, its bytes already written.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes(5000, ' ');
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    std::string message;
    {
        InputFile file("/dev/fd/" + std::to_string(ends[0]), "curve file", 4096);
        EXPECT_FALSE(file.CanReadAgain());
        message = MessageOf([&] { ReadAll(file, 1000); });
    }
    ::close(ends[0]);
    EXPECT_THAT(message, HasSubstr("it goes on beyond the 4096 bytes that a curve file may hold"));
}

TEST_F(InputFileTest, FifoWithoutAWriterReadsAsEmpty) {
    const std::string path = Path("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    InputFile file(path, "curve file", 100);
    EXPECT_EQ(ReadAll(file, 10), "");
}
#endif

TEST_F(InputFileTest, KindsThatAreNotReadAreNamed) {
#if defined(_WIN32)
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    EXPECT_EQ(MessageOf([&] { InputFile file(folder, "curve file", 100); }),
              "cannot read curve file '" + folder + "': a folder, not a curve file");
    EXPECT_EQ(MessageOf([&] { InputFile file(device, "project file", 100); }),
              "cannot read project file '" + device + "': a character device, not a project file");
    EXPECT_EQ(MessageOf([&] { InputFile file(folder + "/none", "curve file", 100); }),
              "cannot open curve file '" + folder + "/none': No such file or directory");
}

TEST(SizeTextTest, LimitsInTheirUnits) {
    EXPECT_EQ(SizeText(uint64_t{1} << 30), "1 GiB");
    EXPECT_EQ(SizeText(uint64_t{3} << 20), "3 MiB");
    EXPECT_EQ(SizeText((uint64_t{1} << 30) + 1), "1073741825 bytes");
}

}  // namespace
}  // namespace envhost
