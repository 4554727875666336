// The project file on disk, what only Windows has: pipes and devices refused without a read,
// and a file that another program holds open without letting it be replaced.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ProjectFile.h"
#include "os/WideTextWindows.h"
#include "tests/host/ProjectFileSamples.h"

namespace {

using namespace project_file_test;

TEST_F(ProjectFileOnDisk, APipeOrADeviceIsRefusedWithoutReading) {
    const std::wstring pipeName = L"\\\\.\\pipe\\envelope-host-tests-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string pipePath = Utf8FromWide(pipeName);
    for (const std::string& path : {pipePath, std::string("NUL")}) {
        ProjectFile project = Sentinel();
        std::string error;
        EXPECT_FALSE(project.Read(path, error)) << path;
        EXPECT_EQ(error, "cannot read project file '" + path + "': not a regular file");
        EXPECT_TRUE(SameRecords(project, Sentinel())) << path;
    }
    CloseHandle(pipe);
}

TEST_F(ProjectFileOnDisk, AFileHeldOpenByAnotherProgramIsNotReplaced) {
    const std::string path = PathOf("old.tov");
    const std::vector<uint8_t> oldBytes = Sentinel().Serialize();
    WriteBytes(path, oldBytes);
    // Open as a program does that lets others read the file, but not delete or rename it.
    HANDLE held = CreateFileW(WideFromUtf8(path)->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    std::string error;
    const bool written = SampleProject().Write(path, error);
    CloseHandle(held);
    EXPECT_FALSE(written);
    const std::string prefix = "cannot save project file '" + path + "': cannot replace it: ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
    EXPECT_GT(error.size(), prefix.size()) << "the system's reason follows";
    EXPECT_EQ(ReadBytes(path), oldBytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"old.tov"}) << "no temporary file is left";
}

}  // namespace
