/*
 * Checks how an input is opened, limited, peeked at and read, whether it is a regular file, a
 * pipe, a FIFO or standard input. Most tests make the input in a scratch folder or a filled pipe,
 * act on it through InputFile or ReadProjectInput, and compare the whole message of the
 * InputError. The rules handed to an input set both its size limit and the wording of its
 * refusals. A regular file can be checked by its size before reading, while a pipe shows that it
 * is too long as it is read.
 */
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

#include "curvelib/CurveFile.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "tests/support/ScratchFolder.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

// A folder of its own for the files of a test, removed afterwards.
class InputFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test writes to paths
    // built on an empty folder.
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no scratch folder could be made"; }
    std::string Path(const std::string& name) { return folder + "/" + name; }
    // The whole input as Read gives it, in reads of `step` bytes.
    static std::string ReadAll(InputFile& file, size_t step) {
        std::string text;
        // A read may give fewer bytes than asked for, so the count returned is what gets appended,
        // and a count of 0 ends the loop.
        std::string buffer(step, '\0');
        while (const size_t got = file.Read(buffer.data(), buffer.size())) text.append(buffer.data(), got);
        return text;
    }
    // Gives the refusal as a string, so that a table can hold "no error" beside real messages.
    // Exceptions of other types pass through and fail the test.
    static std::string MessageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const InputError& error) {
            return error.what();
        }
        return "no error";
    }

    // Must be declared before folder, whose initializer asks it for the path: members are
    // initialized in the order of their declaration.
    ScratchFolder scratch{"envhost-input"};
    const std::string folder = scratch.Path().u8string();
};

TEST_F(InputFileTest, RegularFileIsReadWholeAndAgainAtAnyOffset) {
    const std::string path = Path("curve.json");
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before InputFile opens it.
    std::ofstream(path) << "0123456789";
    // Ten bytes under a limit of 10: an input that just fills its limit is taken.
    InputFile file(path, {"curve file", 10});
    EXPECT_TRUE(file.CanReadAgain());
    EXPECT_EQ(file.KnownSize(), 10u);
    EXPECT_EQ(ReadAll(file, 3), "0123456789");
    char buffer[4];
    // The read to the end above must not matter here: ReadAt goes by its own offset.
    EXPECT_EQ(file.ReadAt(6, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Name(), "'" + path + "'");
    EXPECT_EQ(file.Source(), path);
}

TEST_F(InputFileTest, FileAboveTheLimitIsRefusedBeforeReading) {
    const std::string path = Path("large.json");
    std::ofstream(path) << "0123456789";
    EXPECT_EQ(
        MessageOf([&] {
            // The constructor alone must refuse; no read is called.
            InputFile file(path, {"curve file", 9});
        }),
        "cannot read curve file '" + path + "': it holds 10 bytes, more than the 9 bytes that a curve file may hold");
}

// Pipes named by path and FIFOs are POSIX's.
#if !defined(_WIN32)
TEST_F(InputFileTest, PipeThatGoesOnBeyondTheLimitIsStoppedThere) {
    // A pipe named as a shell's process substitution names it, its bytes already written.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Nobody reads yet while these bytes are written, so they must fit into the pipe's buffer or
    // the write would block. They must also exceed the limit of 4096.
    const std::string bytes(5000, ' ');
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    std::string message;
    {
        // The inner block ends the file's life before the pipe's reading end is closed.
        InputFile file("/dev/fd/" + std::to_string(ends[0]), {"curve file", 4096});
        EXPECT_FALSE(file.CanReadAgain());
        message = MessageOf([&] { ReadAll(file, 1000); });
    }
    ::close(ends[0]);
    EXPECT_THAT(message, HasSubstr("it goes on beyond the 4096 bytes that a curve file may hold"));
}

// A plain blocking open of a FIFO waits for a writer, and this test would then hang. It pins that
// opening returns and that the missing writer counts as the end of the input.
TEST_F(InputFileTest, FifoWithoutAWriterReadsAsEmpty) {
    const std::string path = Path("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    InputFile file(path, {"curve file", 100});
    EXPECT_EQ(ReadAll(file, 10), "");
}

// The bytes already written into a pipe, named as a shell's process substitution names it;
// the reading end is closed with the object.
class FilledPipe {
public:
    // The bytes must fit into the pipe's buffer, as nothing reads until the constructor is done.
    // Closing the writing end lets a reader reach the end of the input after the last byte.
    // Failures are kept for Ready, since a constructor can't use a fatal assertion.
    explicit FilledPipe(const std::string& bytes) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        readEnd = ends[0];
        written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(ends[1]);
    }
    ~FilledPipe() {
        if (readEnd >= 0) ::close(readEnd);
    }
    bool Ready() const { return readEnd >= 0 && written; }
    std::string Path() const { return "/dev/fd/" + std::to_string(readEnd); }
    int Descriptor() const { return readEnd; }

private:
    int readEnd = -1;
    bool written = false;
};

// A peek must not use up bytes, even on a pipe, which can't be rewound. A first peek of 20 gets
// all ten bytes, and the peek of 5 after it must still give just "01234".
TEST_F(InputFileTest, PeekedBytesAreReadAgainFromTheFirstByte) {
    const std::string bytes = "0123456789";
    const std::string path = Path("peek.bin");
    std::ofstream(path) << bytes;
    // Peeks of fewer bytes than the input, then of more, from a file and from a pipe.
    for (const bool pipe : {false, true}) {
        for (const size_t first : {size_t{0}, size_t{3}, size_t{20}}) {
            // Made anew in each round, because reading a pipe empties it.
            FilledPipe filled(bytes);
            ASSERT_TRUE(filled.Ready());
            InputFile file(pipe ? filled.Path() : path, {"curve file", 100});
            EXPECT_EQ(file.Peek(first), bytes.substr(0, first)) << pipe << first;
            EXPECT_EQ(file.Peek(5), bytes.substr(0, 5)) << pipe << first;
            EXPECT_EQ(ReadAll(file, 4), bytes) << pipe << first;
            EXPECT_EQ(file.ReadAll(), "") << pipe << first;
        }
    }
}

// A folder or a device is refused as every input is; a size in the host core's reader's words.
TEST_F(InputFileTest, ProjectFilesAreRefusedInTheToolsWordsAndTheirSizesInTheHostReaders) {
    const std::string large = Path("large.tov");
    std::ofstream(large) << "0123456789";
    FilledPipe pipe("TOVPROJ...");
    ASSERT_TRUE(pipe.Ready());
    // A copy with the limit lowered to 9, so that ten bytes are too many. The file's message can
    // name its size of 10; the pipe's can say just "more than 9".
    InputRules small = kProjectInput;
    small.sizeLimit = 9;
    const struct {
        std::string path, message;
    } cases[] = {
        {folder, "cannot read project file '" + folder + "': a folder, not a project file"},
        {"/dev/null", "cannot read project file '/dev/null': a character device, not a project file"},
        {large, "cannot read project file '" + large + "': it is too large (10 bytes; the limit is 9)"},
        {pipe.Path(), "cannot read project file '" + pipe.Path() + "': it is too large (more than 9 bytes, the limit)"},
        {folder + "/none", "cannot open project file '" + folder + "/none': No such file or directory"},
    };
    for (const auto& c : cases) {
        // Opening and reading both happen inside the action, as a refusal may come from either.
        EXPECT_EQ(MessageOf([&] { InputFile(c.path, small).ReadAll(); }), c.message) << c.path;
    }
}

// Standard input replaced by a pipe of these bytes while the object lives.
class PipedStandardInput {
public:
    // Keeps a duplicate of the real standard input, then puts the pipe's reading end in place as
    // descriptor 0. dup2 returns the new descriptor, so 0 means success.
    explicit PipedStandardInput(const std::string& bytes) : pipe(bytes), saved(::dup(0)) {
        ready = pipe.Ready() && saved >= 0 && ::dup2(pipe.Descriptor(), 0) == 0;
    }
    // Runs before the pipe member is destroyed, so descriptor 0 is the old input again by the time
    // the pipe's own descriptor is closed.
    ~PipedStandardInput() {
        if (saved >= 0) {
            ::dup2(saved, 0);
            ::close(saved);
        }
    }
    bool Ready() const { return ready; }

private:
    FilledPipe pipe;
    int saved;
    bool ready = false;
};

// Name follows the rules, plain words for a curve and a quoted '<stdin>' for a project, while
// Source is the same for both. The limit of 4 against ten bytes shows each kind's own refusal.
TEST_F(InputFileTest, StandardInputGoesByTheNameOfItsRules) {
    InputRules smallProject = kProjectInput;
    smallProject.sizeLimit = 4;
    const struct {
        InputRules rules;
        std::string name, tooLong;
    } cases[] = {
        {kCurveInput, "standard input", ""},
        {{"curve file", 4},
         "standard input",
         "cannot read curve file from standard input: it goes on beyond the 4 bytes that a curve file may hold"},
        {kProjectInput, "'<stdin>'", ""},
        {smallProject, "'<stdin>'",
         "cannot read project file '<stdin>': it is too large (more than 4 bytes, the limit)"},
    };
    for (const auto& c : cases) {
        // Declared before the file so that it outlives it: standard input is restored after the
        // file is gone.
        PipedStandardInput input("0123456789");
        ASSERT_TRUE(input.Ready());
        InputFile file("-", c.rules);
        EXPECT_EQ(file.Name(), c.name);
        EXPECT_EQ(file.Source(), "<stdin>");
        EXPECT_FALSE(file.CanReadAgain());
        // Where the input is too long, ReadAll throws before the inner comparison runs, and the
        // message is what gets checked.
        EXPECT_EQ(MessageOf([&] { EXPECT_EQ(file.ReadAll(), "0123456789"); }),
                  c.tooLong.empty() ? "no error" : c.tooLong);
    }
}

// The file is opened under the curve rules and turns out to be a project by its first bytes. Since
// a pipe gives its bytes once, the ones looked at by StartsAsProjectFile must still reach
// ReadProjectInput through the same InputFile.
TEST_F(InputFileTest, AProjectFileInAPipeIsToldByItsBytesAndReadOnce) {
    ProjectFile written;
    TovFileSaver saver;
    // The calls run in this order, tag, size, then data, and && stops at the first that fails. The
    // size of 3 matches the three bytes of "abc".
    ASSERT_TRUE(saver.SaveTag("DATA") && saver.SaveBlockSize(3) && saver.SaveDataToFile("abc", 3));
    written.AddChannel(GUID{}, saver);
    const std::vector<uint8_t> bytes = written.Serialize();
    FilledPipe pipe(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(pipe.Ready());
    InputFile file(pipe.Path(), kCurveInput);
    ASSERT_TRUE(StartsAsProjectFile(file));
    const ProjectFile read = ReadProjectInput(file);
    ASSERT_EQ(read.Records().size(), 1u);
    ASSERT_EQ(read.Records()[0].blocks.size(), 1u);
    EXPECT_EQ(read.Records()[0].blocks[0].tag, "DATA");
    // Writing the project again must give the same bytes, which covers more than the record and
    // tag checked above.
    EXPECT_EQ(read.Serialize(), bytes);

    // Named as a project file, as show and --record N take it.
    FilledPipe named(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(named.Ready());
    EXPECT_EQ(ReadProjectInput(named.Path()).Serialize(), bytes);
}

// The empty input passes the reader, and it is the project loader that refuses it: the message
// says "cannot load", not "cannot read".
TEST_F(InputFileTest, AProjectFifoWithoutAWriterReadsAsEmpty) {
    const std::string fifo = Path("fifo.tov");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(MessageOf([&] { ReadProjectInput(fifo); }),
              "cannot load project file '" + fifo +
                  "': truncated project file: the header needs 16 bytes at offset 0, the file has 0");
}
#endif

// The kind isn't known until the first bytes are seen, so the limit is applied by ReadAs. Opening
// with a limit of 9 must not refuse the ten bytes; the rules given later decide, and a limit of 10
// lets them through.
TEST_F(InputFileTest, AnInputToldByItsBytesIsHeldToTheLimitOfWhatItIs) {
    const std::string path = Path("input.bin");
    std::ofstream(path, std::ios::binary) << "0123456789";
    InputRules smallProject = kProjectInput;
    smallProject.sizeLimit = 9;
    const struct {
        InputRules rules;
        std::string message;
    } cases[] = {
        {smallProject, "cannot read project file '" + path + "': it is too large (10 bytes; the limit is 9)"},
        {{"curve file", 9},
         "cannot read curve file '" + path + "': it holds 10 bytes, more than the 9 bytes that a curve file may hold"},
        {{"curve file", 10}, "no error"},
    };
    for (const auto& c : cases) {
        InputFile file(path, {"curve file", 9}, InputFile::SizeCheck::kByReadAs);
        EXPECT_EQ(file.Peek(4), "0123");
        EXPECT_EQ(MessageOf([&] { file.ReadAs(c.rules); }), c.message);
        if (c.message == "no error") {
            // The four bytes peeked before ReadAs are still part of what is read.
            EXPECT_EQ(file.ReadAll(), "0123456789");
        }
    }
}

TEST_F(InputFileTest, BytesOfAnotherKindAreRefusedAsAProjectFileByTheirFirstBytes) {
    const std::string curve = Path("curve.json");
    // Padded far past the 16 bytes of a header, so the refusal is for the wrong magic and not for
    // a short file. The leading spaces show that the JSON hint looks past white space.
    std::ofstream(curve) << "  {\"keys\": []}" << std::string(1000, ' ');
    const std::string cut = Path("cut.tov");
    // Five bytes that agree with the magic as far as they go: the message reports a cut file, not
    // a foreign one, though StartsAsProjectFile answers false.
    std::ofstream(cut, std::ios::binary) << "TOVPR";
    const struct {
        std::string path, message;
        bool starts;
    } cases[] = {
        {curve,
         "cannot load project file '" + curve +
             "': not a project file: bad magic at offset 0 (it holds JSON text: a curve file?)",
         false},
        {cut,
         "cannot load project file '" + cut +
             "': truncated project file: the header needs 16 bytes at offset 0, the file has 5",
         false},
    };
    for (const auto& c : cases) {
        {
            // The block closes this file before the same path is opened again below.
            InputFile file(c.path, kProjectInput);
            EXPECT_EQ(StartsAsProjectFile(file), c.starts) << c.path;
        }
        EXPECT_EQ(MessageOf([&] { ReadProjectInput(c.path); }), c.message) << c.path;
    }
}

// The constructor refuses these before any read, and the kind's name from the rules appears twice
// in the messages for a folder and a device.
TEST_F(InputFileTest, KindsThatAreNotReadAreNamed) {
#if defined(_WIN32)
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    EXPECT_EQ(MessageOf([&] {
                  InputFile file(folder, {"curve file", 100});
              }),
              "cannot read curve file '" + folder + "': a folder, not a curve file");
    EXPECT_EQ(MessageOf([&] {
                  InputFile file(device, {"project file", 100});
              }),
              "cannot read project file '" + device + "': a character device, not a project file");
    EXPECT_EQ(MessageOf([&] {
                  InputFile file(folder + "/none", {"curve file", 100});
              }),
              "cannot open curve file '" + folder + "/none': No such file or directory");
}

TEST(SizeTextTest, LimitsInTheirUnits) {
    EXPECT_EQ(SizeText(uint64_t{1} << 30), "1 GiB");
    EXPECT_EQ(SizeText(uint64_t{3} << 20), "3 MiB");
    // One byte above 1 GiB is written out in full, as a rounded unit would hide the difference.
    EXPECT_EQ(SizeText((uint64_t{1} << 30) + 1), "1073741825 bytes");
}

}  // namespace
}  // namespace envhost
