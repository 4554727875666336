/*
 * Checks that a file is replaced whole or left as it was: text goes to a temporary file beside the
 * target, and Commit puts that in the target's place. The tests call Open, Write and then Commit
 * or Discard, and compare the target's text and the folder's listing between and after those
 * steps. Devices are the exception and are written directly. The signal tests do their writing in
 * a child process, whose way of ending tells what happened, while the parent looks at what is left
 * in the folder.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The caller's tag, which the temporary files' names carry.
constexpr char kTag[] = "atomic-test-tmp";

// A scratch folder of the test's own, removed afterwards.
class AtomicFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. With an empty folder PathOf would
    // return bare names, and the tests would write into the current directory.
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no scratch folder could be made"; }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    static void WriteText(const std::string& path, const std::string& text) {
        // Binary mode, here and in ReadText, keeps line ends from being translated on Windows.
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string ReadText(const std::string& path) {
        // A file that cannot be opened reads as empty text, so a missing target fails the
        // comparison with its expected content.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the folder (or its subfolder), sorted.
    std::vector<std::string> Listing(const std::string& subfolder = ".") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / subfolder))
            names.push_back(entry.path().filename().string());
        // The directory's own order is unspecified. Sorted, a name with a leading dot comes before
        // one that starts with a letter, so the tests find the temporary file at index 0.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before folder, which is a reference into it: members are initialised in the
    // order of declaration.
    ScratchFolder scratch{"atomic_file"};
    const fs::path& folder = scratch.Path();
};

TEST_F(AtomicFileTest, TheTemporaryFileIsNamedAfterTheTargetAndTheTargetChangesOnlyAtCommit) {
    const std::string path = PathOf("plot.svg");
    WriteText(path, "old");
    AtomicFile file(kTag);
    std::string reason;
    ASSERT_TRUE(file.Open(path, reason)) << reason;
    ASSERT_TRUE(file.Write("new", 3, reason)) << reason;
    const std::vector<std::string> during = Listing();
    ASSERT_EQ(during.size(), 2u);
    const std::string prefix = ".plot.svg.atomic-test-tmp-";
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(during[0].rfind(prefix, 0), 0u) << during[0];
    // Six more characters follow the prefix: 26 + 6 = 32 for this target.
    EXPECT_EQ(during[0].size(), prefix.size() + 6) << during[0];
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_FALSE(file.Replaced());

    ASSERT_TRUE(file.Commit(reason)) << reason;
    EXPECT_TRUE(file.Replaced());
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(Listing(), std::vector<std::string>{"plot.svg"});
}

TEST_F(AtomicFileTest, AnUncommittedFileLeavesTheTargetAndNoTemporaryFile) {
    const std::string path = PathOf("curve.json");
    WriteText(path, "old");
    std::string reason;
    {
        // Dropped at the end of the block without Commit or Discard, so the destructor has to
        // remove the temporary file.
        AtomicFile dropped(kTag);
        ASSERT_TRUE(dropped.Open(path, reason)) << reason;
        ASSERT_TRUE(dropped.Write("partial", 7, reason)) << reason;
    }
    AtomicFile discarded(kTag);
    ASSERT_TRUE(discarded.Open(PathOf("new.json"), reason)) << reason;
    // Discard must clean up at once, while the object still exists. This target did not exist
    // before, and the listing below shows that it was not created either.
    discarded.Discard();
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"curve.json"});
}

// Symbolic links, devices and signals are the POSIX systems' own; Windows has tests of its own
// below.
#if !defined(_WIN32)
TEST_F(AtomicFileTest, ASymbolicLinkStaysALinkAndTheFileItPointsAtIsReplaced) {
    ASSERT_EQ(::mkdir(PathOf("real").c_str(), 0755), 0);
    const std::string target = PathOf("real/data.csv");
    WriteText(target, "old");
    // chmod is not subject to the umask, so the mode is exactly 0640 and can be compared after the
    // commit.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A link to a link, relative to its folder.
    ASSERT_EQ(::symlink("real/data.csv", PathOf("first-link").c_str()), 0);
    // The chain is link.csv to first-link to real/data.csv. Following a single link would stop at
    // first-link and replace that link with a file.
    ASSERT_EQ(::symlink("first-link", PathOf("link.csv").c_str()), 0);

    AtomicFile file(kTag);
    std::string reason;
    ASSERT_TRUE(file.Open(PathOf("link.csv"), reason)) << reason;
    ASSERT_TRUE(file.Write("new", 3, reason)) << reason;
    // The temporary file has to be in the final target's folder, as a rename replaces a file in
    // one step only within one file system.
    const std::vector<std::string> during = Listing("real");
    ASSERT_EQ(during.size(), 2u) << "the temporary file lies beside the file that is replaced";
    EXPECT_EQ(during[0].rfind(".data.csv.atomic-test-tmp-", 0), 0u) << during[0];
    ASSERT_TRUE(file.Commit(reason)) << reason;

    EXPECT_TRUE(fs::is_symlink(PathOf("link.csv")));
    EXPECT_TRUE(fs::is_symlink(PathOf("first-link")));
    EXPECT_EQ(fs::read_symlink(PathOf("link.csv")), "first-link");
    EXPECT_EQ(ReadText(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. The target is a new file by
    // now, so 0640 must have been carried over to it.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"first-link", "link.csv", "real"}));
    EXPECT_EQ(Listing("real"), std::vector<std::string>{"data.csv"});
}

TEST_F(AtomicFileTest, ADeviceIsWrittenInPlace) {
    AtomicFile null(kTag);
    std::string reason;
    ASSERT_TRUE(null.Open("/dev/null", reason)) << reason;
    ASSERT_TRUE(null.Write("text", 4, reason)) << reason;
    ASSERT_TRUE(null.Commit(reason)) << reason;
    // Putting a temporary file in its place would have turned the device into a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // On Linux each write to /dev/full fails with ENOSPC. The error must come from Write itself,
    // with the system's own text in the reason.
    AtomicFile full(kTag);
    ASSERT_TRUE(full.Open("/dev/full", reason)) << reason;
    EXPECT_FALSE(full.Write("text", 4, reason));
    EXPECT_EQ(reason, std::string("cannot write it: ") + std::strerror(ENOSPC));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// The child process opens a file, writes a part and receives the signal; the temporary file
// must be gone and the signal must end the child as it would have without the handler.
TEST_F(AtomicFileTest, ASignalRemovesTheTemporaryFileAndTakesItsCourse) {
    const std::string path = PathOf("project.tov");
    WriteText(path, "old");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // The block runs in a child process, so the changed signal handling does not reach the
        // test program. Exit code 10 means the file could not be opened or written, and 11 that
        // the signal did not end the process. _Exit runs no destructors, so it cannot hide a
        // temporary file left behind.
        EXPECT_EXIT(
            {
                // A shell may start the tests with the signal ignored (nohup, a background job),
                // and an ignored signal stays ignored.
                std::signal(signal, SIG_DFL);
                RemoveTemporaryFilesOnSignals();
                AtomicFile file(kTag);
                std::string reason;
                if (!file.Open(path, reason) || !file.Write("partial", 7, reason)) std::_Exit(10);
                std::raise(signal);
                std::_Exit(11);
            },
            ::testing::KilledBySignal(signal), "")
            << strsignal(signal);
        EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"}) << strsignal(signal);
        EXPECT_EQ(ReadText(path), "old");
    }
}

// Exit code 3 differs from the 10 and 11 used below, so it proves that this handler ran. _Exit may
// be called from a signal handler; std::exit may not.
void ExitThree(int) { std::_Exit(3); }

TEST_F(AtomicFileTest, APreviousHandlerStillRunsAndAnIgnoredSignalStaysIgnored) {
    const std::string path = PathOf("project.tov");
    // The handler is set before RemoveTemporaryFilesOnSignals, which can then find it and pass the
    // signal on to it after the cleanup.
    EXPECT_EXIT(
        {
            std::signal(SIGTERM, ExitThree);
            RemoveTemporaryFilesOnSignals();
            AtomicFile file(kTag);
            std::string reason;
            if (!file.Open(path, reason)) std::_Exit(10);
            std::raise(SIGTERM);
            std::_Exit(11);
        },
        ::testing::ExitedWithCode(3), "");
    // No target was written beforehand, so an empty folder means that the temporary file is gone.
    EXPECT_TRUE(Listing().empty());

    // With the signal ignored, raise returns and the child goes on to commit. Code 0 thus needs
    // both the ignored signal and a successful commit; 12 means the commit failed.
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            RemoveTemporaryFilesOnSignals();
            AtomicFile file(kTag);
            std::string reason;
            if (!file.Open(path, reason) || !file.Write("new", 3, reason)) std::_Exit(10);
            std::raise(SIGHUP);
            std::_Exit(file.Commit(reason) ? 0 : 12);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"});
}

#else
TEST_F(AtomicFileTest, ADeviceIsWrittenInPlace) {
    AtomicFile null(kTag);
    std::string reason;
    ASSERT_TRUE(null.Open("NUL", reason)) << reason;
    ASSERT_TRUE(null.Write("text", 4, reason)) << reason;
    ASSERT_TRUE(null.Commit(reason)) << reason;
    EXPECT_TRUE(Listing().empty());
}

// Windows raises SIGINT and SIGTERM within the process only; their default action ends it with
// exit code 3.
TEST_F(AtomicFileTest, ASignalRemovesTheTemporaryFileAndTakesItsCourse) {
    const std::string path = PathOf("project.tov");
    WriteText(path, "old");
    for (int signal : {SIGINT, SIGTERM}) {
        // Exit code 3 stands for the default action here, where the POSIX test expects death by
        // the signal; 10 and 11 keep their meanings from there.
        EXPECT_EXIT(
            {
                RemoveTemporaryFilesOnSignals();
                AtomicFile file(kTag);
                std::string reason;
                if (!file.Open(path, reason) || !file.Write("partial", 7, reason)) std::_Exit(10);
                std::raise(signal);
                std::_Exit(11);
            },
            ::testing::ExitedWithCode(3), "")
            << "signal " << signal;
        EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"}) << "signal " << signal;
        EXPECT_EQ(ReadText(path), "old");
    }
}
#endif

}  // namespace
