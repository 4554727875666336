// What the project file tests share: a sample project, a sentinel that differs from every
// other project of the tests, and a record-by-record comparison; and a scratch folder for the
// tests on disk, with the file helpers they use.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Kel_FloatChannel.h"
#include "host/ProjectFile.h"
#include "host/TovFileSaver.h"
#include "host/Tov_UniqueTimers.h"
#include "tests/support/ScratchFolder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace project_file_test {

inline constexpr GUID kEnvelopeGuid{0x3C7A52E9, 0x41D8, 0x4B06, {0x8F, 0x1E, 0x92, 0xD4, 0xC0, 0xA7, 0xB5, 0xE3}};

inline TovFileBlock Block(const std::string& tag, const std::string& data) {
    return TovFileBlock{tag, data.size(), std::vector<uint8_t>(data.begin(), data.end())};
}

// Three records: blocks of several sizes (one empty), one record without blocks.
inline ProjectFile SampleProject() {
    ProjectFile project;
    project.Records().push_back({kEnvelopeGuid,
                                 {Block("CHNM", "Envelope"), Block("ENV1", std::string(9, '\x01')), Block("TCBS", ""),
                                  Block("NAME", std::string("timer\0", 6))}});
    project.Records().push_back({kFloatChannelTypeGuid, {Block("CHNM", "Float")}});
    project.Records().push_back({kUniqueTimersGuid, {}});
    return project;
}

// A project that differs from every other one in the tests, to see that failures keep it.
inline ProjectFile Sentinel() {
    ProjectFile project;
    project.Records().push_back({GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, {Block("KEEP", "me")}});
    return project;
}

inline ::testing::AssertionResult SameRecords(const ProjectFile& a, const ProjectFile& b) {
    if (a.Records().size() != b.Records().size())
        return ::testing::AssertionFailure() << a.Records().size() << " records vs " << b.Records().size();
    for (size_t r = 0; r < a.Records().size(); ++r) {
        const ProjectChannelRecord& x = a.Records()[r];
        const ProjectChannelRecord& y = b.Records()[r];
        if (x.typeGuid != y.typeGuid) return ::testing::AssertionFailure() << "GUID of record " << r;
        if (x.blocks.size() != y.blocks.size()) return ::testing::AssertionFailure() << "block count of record " << r;
        for (size_t i = 0; i < x.blocks.size(); ++i) {
            if (x.blocks[i].tag != y.blocks[i].tag || x.blocks[i].size != y.blocks[i].size ||
                x.blocks[i].data != y.blocks[i].data)
                return ::testing::AssertionFailure() << "block " << i << " of record " << r;
        }
    }
    return ::testing::AssertionSuccess();
}

// A scratch folder of the test's own, removed afterwards.
class ProjectFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no scratch folder could be made"; }

    // Paths are UTF-8 text, as the project file takes them.
    std::string PathOf(const std::string& name) const { return (folder / std::filesystem::u8path(name)).u8string(); }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the folder and its subfolders, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(std::filesystem::relative(entry.path(), folder).generic_u8string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The bytes this process has read from files so far, to hold that a read stops early. Wine
    // counts none: there the check holds trivially.
    static uint64_t BytesReadSoFar() {
#if defined(_WIN32)
        IO_COUNTERS counters{};
        if (!GetProcessIoCounters(GetCurrentProcess(), &counters)) ADD_FAILURE() << "no I/O counters";
        return counters.ReadTransferCount;
#else
        std::ifstream io("/proc/self/io");
        std::string field;
        uint64_t value = 0;
        while (io >> field >> value) {
            if (field == "rchar:") return value;
        }
        ADD_FAILURE() << "/proc/self/io gives no rchar";
        return 0;
#endif
    }

    ScratchFolder scratch{"host_tests"};
    const std::filesystem::path& folder = scratch.Path();
};

}  // namespace project_file_test
