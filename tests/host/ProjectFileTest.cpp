#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Kel_FloatChannel.h"
#include "host/ProjectFile.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Channel.h"
#include "host/Tov_UniqueTimers.h"

namespace {

namespace fs = std::filesystem;

constexpr GUID kEnvelopeGuid{0x3C7A52E9, 0x41D8, 0x4B06, {0x8F, 0x1E, 0x92, 0xD4, 0xC0, 0xA7, 0xB5, 0xE3}};

TovFileBlock Block(const std::string& tag, const std::string& data) {
    return TovFileBlock{tag, data.size(), std::vector<uint8_t>(data.begin(), data.end())};
}

// Three records: blocks of several sizes (one empty), one record without blocks.
ProjectFile SampleProject() {
    ProjectFile project;
    project.Records().push_back({kEnvelopeGuid,
                                 {Block("CHNM", "Envelope"), Block("ENV1", std::string(9, '\x01')), Block("TCBS", ""),
                                  Block("NAME", std::string("timer\0", 6))}});
    project.Records().push_back({kFloatChannelTypeGuid, {Block("CHNM", "Float")}});
    project.Records().push_back({kUniqueTimersGuid, {}});
    return project;
}

// A project that differs from every other one in the tests, to see that failures keep it.
ProjectFile Sentinel() {
    ProjectFile project;
    project.Records().push_back({GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, {Block("KEEP", "me")}});
    return project;
}

::testing::AssertionResult SameRecords(const ProjectFile& a, const ProjectFile& b) {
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

// Parses a copy of exactly `size` bytes, so that the sanitizer sees any read past them.
bool ParseExactly(ProjectFile& project, const std::vector<uint8_t>& bytes, size_t size, std::string& error) {
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return project.Parse(copy.data(), copy.size(), error);
}

TEST(ProjectFile, LaysOutHeaderRecordAndBlockByteForByte) {
    ProjectFile project;
    project.Records().push_back({kEnvelopeGuid, {Block("NAME", "ab")}});
    const std::vector<uint8_t> expected = {'T',  'O',  'V',  'P',  'R',  'O',  'J',  0x1A,  // magic
                                           0x01, 0x00, 0x00, 0x00,                          // version 1
                                           0x01, 0x00, 0x00, 0x00,                          // one record
                                           0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // record size 34
                                           0xE9, 0x52, 0x7A, 0x3C, 0xD8, 0x41, 0x06, 0x4B,  // 3C7A52E9-41D8-4B06-
                                           0x8F, 0x1E, 0x92, 0xD4, 0xC0, 0xA7, 0xB5, 0xE3,  // 8F1E-92D4C0A7B5E3
                                           0x01, 0x00, 0x00, 0x00,                          // one block
                                           'N',  'A',  'M',  'E',                           // tag
                                           0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // size 2
                                           'a',  'b'};
    EXPECT_EQ(project.Serialize(), expected);

    const std::vector<uint8_t> empty = {'T', 'O', 'V', 'P', 'R', 'O', 'J', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ProjectFile().Serialize(), empty);
}

TEST(ProjectFile, RoundTripsRecordsAndLoadsEachChannelFromItsOwnRecord) {
    ProjectFile project;
    Kel_FloatChannel first, second;
    first.SetChannelName("first");
    second.SetChannelName("second");
    TovFileSaver saver;
    ASSERT_TRUE(first.SaveChannel(saver));
    saver.SaveTag("ENV1");
    saver.SaveBlockSize(3);
    saver.SaveDataToFile("xyz", 3);
    project.AddChannel(kEnvelopeGuid, saver);
    saver.Clear();
    ASSERT_TRUE(second.SaveChannel(saver));
    project.AddChannel(kFloatChannelTypeGuid, saver);

    ProjectFile parsed = Sentinel();
    std::string error;
    const std::vector<uint8_t> bytes = project.Serialize();
    ASSERT_TRUE(parsed.Parse(bytes.data(), bytes.size(), error)) << error;
    EXPECT_TRUE(SameRecords(parsed, project));
    ASSERT_EQ(parsed.Records().size(), 2u);
    EXPECT_EQ(parsed.Records()[1].typeGuid, kFloatChannelTypeGuid);

    // Each loader sees its own record's blocks only.
    TovFileLoader loader0 = parsed.LoaderFor(0);
    TovFileLoader loader1 = parsed.LoaderFor(1);
    EXPECT_TRUE(loader0.GetInfoIfTag("ENV1"));
    EXPECT_FALSE(loader1.GetInfoIfTag("ENV1"));
    Kel_FloatChannel loaded;
    ASSERT_TRUE(loaded.LoadChannel(loader1, nullptr));
    EXPECT_STREQ(loaded.GetChannelName(), "second");
    ASSERT_TRUE(loaded.LoadChannel(loader0, nullptr));
    EXPECT_STREQ(loaded.GetChannelName(), "first");
    TovFileLoader outside = parsed.LoaderFor(2);
    EXPECT_TRUE(outside.GetBlocks().empty());
    EXPECT_FALSE(outside.GetInfoIfTag("CHNM"));

    ProjectFile sample = SampleProject();
    const std::vector<uint8_t> sampleBytes = sample.Serialize();
    ASSERT_TRUE(parsed.Parse(sampleBytes.data(), sampleBytes.size(), error)) << error;
    EXPECT_TRUE(SameRecords(parsed, sample));
    EXPECT_EQ(parsed.Serialize(), sampleBytes);
    ProjectFile none;
    const std::vector<uint8_t> noneBytes = none.Serialize();
    ASSERT_TRUE(parsed.Parse(noneBytes.data(), noneBytes.size(), error)) << error;
    EXPECT_TRUE(parsed.Records().empty());
}

TEST(ProjectFile, EveryCutOfAFileIsATruncationAndKeepsTheContents) {
    const std::vector<uint8_t> bytes = SampleProject().Serialize();
    const ProjectFile sentinel = Sentinel();
    for (size_t size = 0; size < bytes.size(); ++size) {
        ProjectFile project = Sentinel();
        std::string error;
        ASSERT_FALSE(ParseExactly(project, bytes, size, error)) << "cut at " << size;
        EXPECT_EQ(error.rfind("truncated project file: ", 0), 0u) << "cut at " << size << ": " << error;
        EXPECT_NE(error.find("offset"), std::string::npos) << "cut at " << size << ": " << error;
        EXPECT_TRUE(SameRecords(project, sentinel)) << "cut at " << size;
    }
}

// Little-endian patches of a field of the one-record file of the layout test.
void Patch(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(ProjectFile, DamagedFilesGiveExactErrorsAndKeepTheContents) {
    ProjectFile one;
    one.Records().push_back({kEnvelopeGuid, {Block("NAME", "ab")}});
    const std::vector<uint8_t> good = one.Serialize();  // offsets: record 16, blocks 40, tag 44, size 48
    struct Case {
        size_t offset;
        uint64_t value;
        size_t width;  // 0: append `value` bytes of zero instead of patching
        const char* error;
    };
    const Case cases[] = {
        {0, 'X', 1, "not a project file: bad magic at offset 0"},
        {7, 0x00, 1, "not a project file: bad magic at offset 0"},
        {8, 2, 4, "unsupported project file version 2 (this reader knows version 1)"},
        {8, 0, 4, "unsupported project file version 0 (this reader knows version 1)"},
        {12, 0xFFFFFFFF, 4,
         "truncated project file: record 1 (at offset 58) of 4294967295 needs at least 28 bytes, 0 remain"},
        {12, 0, 4, "corrupt project file: 42 bytes after the last record, at offset 16"},
        {16, UINT64_MAX, 8,
         "truncated project file: record 0 (at offset 16) claims 18446744073709551615 bytes, only 34 remain in the "
         "file"},
        {16, 35, 8, "truncated project file: record 0 (at offset 16) claims 35 bytes, only 34 remain in the file"},
        {16, 19, 8, "corrupt project file: record 0 (at offset 16) claims 19 bytes, fewer than its 20-byte header"},
        {16, 33, 8,
         "corrupt project file: block 0 of record 0 (at offset 16), at offset 44 claims 2 bytes, only 1 remain in the "
         "record"},
        {16, 20, 8,
         "corrupt project file: block 0 of record 0 (at offset 16), at offset 44 needs 12 bytes for its tag and size, "
         "0 remain in the record"},
        {40, 0xFFFFFFFF, 4,
         "corrupt project file: block 1 of record 0 (at offset 16), at offset 58 needs 12 bytes for its tag and size, "
         "0 remain in the record"},
        {40, 0, 4, "corrupt project file: record 0 (at offset 16) has 14 bytes after its last block, at offset 44"},
        {48, uint64_t{1} << 63, 8,
         "corrupt project file: block 0 of record 0 (at offset 16), at offset 44 claims 9223372036854775808 bytes, "
         "only 2 remain in the record"},
        {48, 1, 8, "corrupt project file: record 0 (at offset 16) has 1 byte after its last block, at offset 57"},
        {44, 0x01, 1,
         "corrupt project file: block 0 of record 0 (at offset 16), at offset 44 has a tag that is not four printable "
         "characters"},
        {47, 0x7F, 1,
         "corrupt project file: block 0 of record 0 (at offset 16), at offset 44 has a tag that is not four printable "
         "characters"},
        {0, 1, 0, "corrupt project file: 1 byte after the last record, at offset 58"},
    };
    const ProjectFile sentinel = Sentinel();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.width == 0) {
            bytes.resize(bytes.size() + c.value, 0);
        } else {
            Patch(bytes, c.offset, c.value, c.width);
        }
        ProjectFile project = Sentinel();
        std::string error;
        EXPECT_FALSE(ParseExactly(project, bytes, bytes.size(), error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(SameRecords(project, sentinel)) << c.error;
    }
    // Short files that do not start like a project file.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'P', 'K'}, std::vector<uint8_t>{'T', 'O', 'X'}}) {
        ProjectFile project;
        std::string error;
        EXPECT_FALSE(ParseExactly(project, bytes, bytes.size(), error));
        EXPECT_EQ(error, "not a project file: bad magic at offset 0");
    }
}

// A scratch folder of the test's own, removed afterwards.
class ProjectFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_tests-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the folder and its subfolders, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(ProjectFileOnDisk, WritesReadsAndReplacesKeepingTheFileMode) {
    const std::string path = PathOf("project.tov");
    const ProjectFile sample = SampleProject();
    std::string error;
    ASSERT_TRUE(sample.Write(path, error)) << error;
    EXPECT_EQ(ReadBytes(path), sample.Serialize());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);

    ProjectFile loaded = Sentinel();
    ASSERT_TRUE(loaded.Read(path, error)) << error;
    EXPECT_TRUE(SameRecords(loaded, sample));

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const ProjectFile other = Sentinel();
    ASSERT_TRUE(other.Write(path, error)) << error;
    EXPECT_EQ(ReadBytes(path), other.Serialize());
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"}) << "no temporary file is left";
}

TEST_F(ProjectFileOnDisk, ReadingLeavesTheFileAsItWas) {
    const std::string path = PathOf("project.tov");
    std::string error;
    ASSERT_TRUE(SampleProject().Write(path, error)) << error;
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::vector<uint8_t> bytes = ReadBytes(path);

    ProjectFile project;
    ASSERT_TRUE(project.Read(path, error)) << error;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"});
}

TEST_F(ProjectFileOnDisk, ReadReportsMissingUnreadableDamagedAndTooLargeFiles) {
    const std::string missing = PathOf("missing.tov");
    const std::string directory = PathOf("folder.tov");
    const std::string damaged = PathOf("damaged.tov");
    const std::string large = PathOf("large.tov");
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    WriteBytes(damaged, {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    {
        // Sparse: one byte more than the limit, without writing a gigabyte.
        std::ofstream touch(large, std::ios::binary);
    }
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(ProjectFile::kMaxFileSize + 1)), 0);

    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {missing, "cannot open project file '" + missing + "': " + std::strerror(ENOENT)},
        {directory, "cannot read project file '" + directory + "': " + std::strerror(EISDIR)},
        {damaged, "cannot load project file '" + damaged + "': not a project file: bad magic at offset 0"},
        {large, "cannot read project file '" + large +
                    "': it is too large (1073741825 bytes; the limit is "
                    "1073741824)"},
    };
    for (const auto& c : cases) {
        ProjectFile project = Sentinel();
        std::string error;
        EXPECT_FALSE(project.Read(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(SameRecords(project, Sentinel())) << c.path;
    }
}

// The bytes this process has read from files so far (rchar of /proc/self/io).
uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    uint64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") return value;
    }
    ADD_FAILURE() << "/proc/self/io gives no rchar";
    return 0;
}

TEST_F(ProjectFileOnDisk, AGigabyteThatIsNoProjectFileIsRefusedFromItsHeaderWithoutReadingTheRest) {
    const struct {
        std::string name;
        std::vector<uint8_t> start;  // the rest, up to the size limit, is a hole of zeros
        std::string reason;
    } cases[] = {
        {"zeros.tov", {}, "not a project file: bad magic at offset 0"},
        {"version-2.tov",
         {'T', 'O', 'V', 'P', 'R', 'O', 'J', 0x1A, 2, 0, 0, 0, 1, 0, 0, 0},
         "unsupported project file version 2 (this reader knows version 1)"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf(c.name);
        WriteBytes(path, c.start);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(ProjectFile::kMaxFileSize)), 0) << std::strerror(errno);
        ProjectFile project = Sentinel();
        std::string error;
        const uint64_t before = BytesReadSoFar();
        EXPECT_FALSE(project.Read(path, error)) << c.name;
        const uint64_t read = BytesReadSoFar() - before;
        EXPECT_EQ(error, "cannot load project file '" + path + "': " + c.reason);
        EXPECT_LT(read, uint64_t{1} << 20) << c.name << ": read " << read << " bytes to refuse it";
        EXPECT_TRUE(SameRecords(project, Sentinel())) << c.name;
    }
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

TEST_F(ProjectFileOnDisk, AFailedSaveSaysWhyKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::vector<uint8_t> oldBytes = Sentinel().Serialize();
    WriteBytes(PathOf("old.tov"), oldBytes);
    WriteBytes(PathOf("plain"), {'p'});
    ASSERT_EQ(::mkdir(PathOf("folder.tov").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nowhere.tov", PathOf("dangling.tov").c_str()), 0);

    ProjectFile big;
    big.Records().push_back({kEnvelopeGuid, {Block("ENV1", std::string(64 * 1024, 'e'))}});
    ProjectFile badTag;
    badTag.Records().push_back({kEnvelopeGuid,
                                {Block("EN\x01"
                                       "1",
                                       "x")}});
    ProjectFile shortTag;
    shortTag.Records().push_back({kEnvelopeGuid, {Block("EN", "x")}});

    const struct {
        std::string target;
        const ProjectFile* project;
        bool limitFileSize;
        std::string reason;
    } cases[] = {
        {"old.tov", &big, true, std::string("cannot write the temporary file: ") + std::strerror(EFBIG)},
        {"folder.tov", &big, false, "it is a folder, not a file"},
        {"folder.tov/", &big, false, "the name ends with '/', so it names a folder, not a file"},
        {"dangling.tov", &big, false, "it is a symbolic link to a file that does not exist"},
        {"plain/project.tov", &big, false,
         std::string("cannot create a temporary file beside it: ") + std::strerror(ENOTDIR)},
        {"missing/project.tov", &big, false,
         std::string("cannot create a temporary file beside it: ") + std::strerror(ENOENT)},
        {"old.tov", &badTag, false, "block 0 of record 0 has a tag that is not four printable characters"},
        {"old.tov", &shortTag, false, "block 0 of record 0 has a tag that is not four printable characters"},
    };
    const std::vector<std::string> listing = Listing();
    for (const auto& c : cases) {
        const std::string path = PathOf(c.target);
        std::string error;
        bool written;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limitFileSize) limit = std::make_unique<FileSizeLimit>(4096);
            written = c.project->Write(path, error);
        }
        EXPECT_FALSE(written) << c.target;
        EXPECT_EQ(error, "cannot save project file '" + path + "': " + c.reason);
        EXPECT_EQ(ReadBytes(PathOf("old.tov")), oldBytes) << c.target;
        EXPECT_EQ(ReadBytes(PathOf("plain")), std::vector<uint8_t>{'p'}) << c.target;
        EXPECT_TRUE(fs::is_directory(PathOf("folder.tov"))) << c.target;
        EXPECT_EQ(Listing(), listing) << c.target;
    }
}

}  // namespace
