#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/Files.h"
#include "os/Paths.h"
#include "os/RegularFile.h"
#include "tests/support/ScratchFolder.h"

namespace {

TEST(OsPaths, APathSplitsAtItsLastSeparator) {
    struct Case {
        std::string path, folder, name;
    };
    const Case cases[] = {
        {"curve.json", "", "curve.json"},
        {"a/b/curve.json", "a/b/", "curve.json"},
        {"/curve.json", "/", "curve.json"},
        {"a/b/", "a/b/", ""},
        {"a.b/c", "a.b/", "c"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(os::NameOf(c.path), c.name) << c.path;
    }
    // A backslash separates folders only where the system says so.
    const bool backslash = os::IsPathSeparator('\\');
    EXPECT_EQ(os::NameOf("a\\b"), backslash ? "b" : "a\\b");
    EXPECT_EQ(os::FolderOf("a\\b"), backslash ? "a\\" : "");
    EXPECT_TRUE(os::IsPathSeparator('/'));
    EXPECT_FALSE(os::IsPathSeparator('\0'));
    EXPECT_FALSE(os::IsPathSeparator('.'));
}

class OsRegularFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty()) << "no scratch folder could be made";
        std::ofstream(PathOf("five.bin"), std::ios::binary) << "TOV1x";
        std::ofstream(PathOf("empty.bin"), std::ios::binary).flush();
    }
    std::string PathOf(const std::string& name) const { return (scratch.Path() / name).string(); }

    ScratchFolder scratch{"os_regular_file"};
};

TEST_F(OsRegularFile, OnlyARegularFileOpensAndEachRefusalSaysWhy) {
    struct Case {
        std::string name;
        os::RegularFileOpening expected;
        uint64_t size;
        std::string reason;
    };
    const Case cases[] = {
        {"five.bin", os::RegularFileOpening::kOpened, 5, ""},
        {"empty.bin", os::RegularFileOpening::kOpened, 0, ""},
        {".", os::RegularFileOpening::kCannotRead, 0, std::strerror(EISDIR)},
        {"missing.bin", os::RegularFileOpening::kCannotOpen, 0, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        int fd = -1;
        uint64_t size = 0;
        std::string reason;
        EXPECT_EQ(os::OpenRegularFile(PathOf(c.name), fd, size, reason), c.expected) << c.name;
        if (c.expected != os::RegularFileOpening::kOpened) {
            EXPECT_EQ(reason, c.reason) << c.name;
            continue;
        }
        EXPECT_EQ(size, c.size) << c.name;
        // The reads wait for data and find the whole file.
        char bytes[8] = {};
        EXPECT_EQ(os::ReadSome(fd, bytes, sizeof bytes), static_cast<int64_t>(c.size)) << c.name;
        EXPECT_EQ(os::ReadSomeAt(fd, bytes, 2, 3), c.size >= 5 ? 2 : 0) << c.name;
        EXPECT_TRUE(os::Close(fd));
    }
}

// The final path of an open file is that of the file opened: a symbolic link swapped after the
// open to another file is not followed to it (POSIX: symlink and rename are at hand).
TEST_F(OsRegularFile, TheFinalPathOfAnOpenFileIsThatOfTheFileOpened) {
    std::error_code error;
    std::filesystem::create_symlink(PathOf("five.bin"), PathOf("link.bin"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    int fd = -1;
    uint64_t size = 0;
    std::string reason;
    ASSERT_EQ(os::OpenRegularFile(PathOf("link.bin"), fd, size, reason), os::RegularFileOpening::kOpened) << reason;
    std::string final;
    std::string five;
    ASSERT_TRUE(os::FinalPath(PathOf("five.bin"), five));
    EXPECT_TRUE(os::FinalPathOf(fd, PathOf("link.bin"), final));
    EXPECT_EQ(final, five);
    // The link now leads to another file; the open one is still five.bin.
    std::filesystem::create_symlink(PathOf("empty.bin"), PathOf("swap.bin"));
    std::filesystem::rename(PathOf("swap.bin"), PathOf("link.bin"));
    final.clear();
    if (os::FinalPathOf(fd, PathOf("link.bin"), final)) {
        EXPECT_EQ(final, five);  // a system that names the open file itself
    } else {
        EXPECT_EQ(final, "");
    }
    EXPECT_TRUE(os::Close(fd));
}

}  // namespace
