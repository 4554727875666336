// The project file on disk, what only Linux has here: file modes kept across a replace, a
// FIFO refused without waiting for a writer, and a save that runs out of room.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/ProjectFile.h"
#include "tests/host/ProjectFileSamples.h"

namespace {

using namespace project_file_test;

TEST_F(ProjectFileOnDisk, ANewFileHasTheUsualModeAndAReplacedOneKeepsItsOwn) {
    const std::string path = PathOf("project.tov");
    std::string error;
    ASSERT_TRUE(SampleProject().Write(path, error)) << error;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Sentinel().Write(path, error)) << error;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ProjectFileOnDisk, AFifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = PathOf("project.tov");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string expected = "cannot read project file '" + fifo + "': not a regular file";
    // Read runs in a child process: should it wait for a writer, the alarm ends the child and the
    // test fails instead of hanging.
    EXPECT_EXIT(
        {
            ::alarm(10);
            ProjectFile project = Sentinel();
            std::string error;
            const bool read = project.Read(fifo, error);
            std::fprintf(stderr, "[%s]\n", error.c_str());
            std::_Exit(!read && error == expected && SameRecords(project, Sentinel()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "not a regular file");
}

// Limits the size of files this process writes for the life of the object; writing past it then
// fails with EFBIG, also for root, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST_F(ProjectFileOnDisk, ASaveThroughALinkToNothingIsRefused) {
    const std::string path = PathOf("dangling.tov");
    ASSERT_EQ(::symlink("nowhere.tov", path.c_str()), 0);
    std::string error;
    EXPECT_FALSE(SampleProject().Write(path, error));
    EXPECT_EQ(error, "cannot save project file '" + path + "': it is a symbolic link to a file that does not exist");
    EXPECT_EQ(Listing(), std::vector<std::string>{"dangling.tov"});
}

// /dev/stdout on a pipe is such a link: /proc/self/fd/1 names "pipe:[N]", no path.
TEST_F(ProjectFileOnDisk, ASaveThroughALinkToAPipeWritesThroughIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string path = PathOf("stdout");
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), path.c_str()), 0);
    std::string error;
    const bool written = SampleProject().Write(path, error);
    ::close(ends[1]);
    std::vector<uint8_t> received(1 << 16);
    const ssize_t got = ::read(ends[0], received.data(), received.size());
    ::close(ends[0]);
    ASSERT_TRUE(written) << error;
    ASSERT_GT(got, 0);
    received.resize(static_cast<size_t>(got));
    EXPECT_EQ(received, SampleProject().Serialize());
    EXPECT_EQ(Listing(), std::vector<std::string>{"stdout"});
}

TEST_F(ProjectFileOnDisk, ASaveThatRunsOutOfRoomKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::vector<uint8_t> oldBytes = Sentinel().Serialize();
    const std::string path = PathOf("old.tov");
    WriteBytes(path, oldBytes);
    ProjectFile big;
    big.Records().push_back({kEnvelopeGuid, {Block("ENV1", std::string(64 * 1024, 'e'))}});
    std::string error;
    bool written;
    {
        const FileSizeLimit limit(4096);
        written = big.Write(path, error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error,
              "cannot save project file '" + path + "': cannot write the temporary file: " + std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes(path), oldBytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"old.tov"});
}

}  // namespace
