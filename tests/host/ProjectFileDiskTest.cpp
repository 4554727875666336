// The project file on disk, on every platform: writing, reading and replacing; what a read
// leaves; the errors of missing, unreadable, damaged and too large files; a failed save.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ProjectFile.h"
#include "tests/host/ProjectFileSamples.h"

namespace {

using namespace project_file_test;
namespace fs = std::filesystem;

// Writes to a path where nothing exists and then over the file just made, since a save has to work
// both ways.
TEST_F(ProjectFileOnDisk, WritesReadsAndReplaces) {
    const std::string path = PathOf("project.tov");
    const ProjectFile sample = SampleProject();
    std::string error;
    ASSERT_TRUE(sample.Write(path, error)) << error;
    EXPECT_EQ(ReadBytes(path), sample.Serialize());

    // Starting from a project with a record of its own shows that Read replaces the records and
    // does not add to them.
    ProjectFile loaded = Sentinel();
    ASSERT_TRUE(loaded.Read(path, error)) << error;
    EXPECT_TRUE(SameRecords(loaded, sample));

    // The second project is much shorter than the first, so bytes left over from the old file
    // would show in the comparison.
    const ProjectFile other = Sentinel();
    ASSERT_TRUE(other.Write(path, error)) << error;
    EXPECT_EQ(ReadBytes(path), other.Serialize());
    EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"}) << "no temporary file is left";
}

TEST_F(ProjectFileOnDisk, TakesPathsAsUtf8) {
    // The name holds UTF-8 sequences of two, three and four bytes, the last for a character that
    // takes two units in UTF-16.
    const std::string name = "\xC3\xBC-\xE2\x82\xAC-\xF0\x9F\x8E\xB5.tov";  // u-umlaut, euro sign, a note
    const std::string path = PathOf(name);
    std::string error;
    ASSERT_TRUE(SampleProject().Write(path, error)) << error;
    // The second save goes over the first, so replacing a file has to cope with the name as well
    // as creating one.
    ASSERT_TRUE(Sentinel().Write(path, error)) << error;
    EXPECT_EQ(Listing(), std::vector<std::string>{name});
    ProjectFile loaded;
    ASSERT_TRUE(loaded.Read(path, error)) << error;
    EXPECT_TRUE(SameRecords(loaded, Sentinel()));
}

TEST_F(ProjectFileOnDisk, ReadingLeavesTheFileAsItWas) {
    const std::string path = PathOf("project.tov");
    std::string error;
    ASSERT_TRUE(SampleProject().Write(path, error)) << error;
    // With no write permission left, a Read that opened the file for writing would fail for an
    // ordinary user. Time and permissions are noted after this change, so that they describe the
    // file as Read finds it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::file_time_type writtenAt = fs::last_write_time(path);
    const fs::perms permissions = fs::status(path).permissions();
    const std::vector<uint8_t> bytes = ReadBytes(path);

    ProjectFile project;
    ASSERT_TRUE(project.Read(path, error)) << error;
    EXPECT_EQ(fs::last_write_time(path), writtenAt);
    EXPECT_EQ(fs::status(path).permissions(), permissions);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"project.tov"});
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);  // so that the folder can go
}

TEST_F(ProjectFileOnDisk, ReadReportsMissingUnreadableDamagedAndTooLargeFiles) {
    const std::string missing = PathOf("missing.tov");
    const std::string directory = PathOf("folder.tov");
    const std::string other = PathOf("other.tov");
    const std::string truncated = PathOf("truncated.tov");
    const std::string large = PathOf("large.tov");
    ASSERT_TRUE(fs::create_directory(directory));
    WriteBytes(other, {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> cut = SampleProject().Serialize();
    // One missing byte at the end is enough to make the project damaged, while its beginning stays
    // valid.
    cut.pop_back();
    WriteBytes(truncated, cut);
    // The reason is taken from parsing the same bytes in memory. The case below then holds that
    // Read passes it on unchanged behind its own words and the path.
    std::string cutReason;
    ASSERT_FALSE(ProjectFile().Parse(cut.data(), cut.size(), cutReason));
    // Sparse where the file system allows: one byte more than the limit, without writing a
    // gigabyte.
    WriteBytes(large, {});
    fs::resize_file(large, ProjectFile::kMaxFileSize + 1);

    // The kind tells the causes apart: kNone when the content was never judged because the file
    // could not be opened or read or was too large, the other two when its bytes were refused.
    const struct {
        std::string path;
        std::string error;
        ProjectFileError kind;
    } cases[] = {
        {missing, "cannot open project file '" + missing + "': " + std::strerror(ENOENT), ProjectFileError::kNone},
        {directory, "cannot read project file '" + directory + "': " + std::strerror(EISDIR), ProjectFileError::kNone},
        {other, "cannot load project file '" + other + "': not a project file: bad magic at offset 0",
         ProjectFileError::kNotProjectFile},
        {truncated, "cannot load project file '" + truncated + "': " + cutReason, ProjectFileError::kDamaged},
        {large,
         "cannot read project file '" + large +
             "': it is too large (1073741825 bytes; the limit is "
             "1073741824)",
         ProjectFileError::kNone},
    };
    for (const auto& c : cases) {
        ProjectFile project = Sentinel();
        std::string error;
        // The kind starts out as something other than kNone, so the cases that expect kNone show
        // that Read sets it.
        ProjectFileError kind = ProjectFileError::kDamaged;
        EXPECT_FALSE(project.Read(c.path, error, kind)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(kind, c.kind) << c.path;
        // A failed Read leaves the project as it was, whatever the cause.
        EXPECT_TRUE(SameRecords(project, Sentinel())) << c.path;
        std::string plainError;
        // The form without a kind must fail with the same text.
        EXPECT_FALSE(project.Read(c.path, plainError)) << c.path;
        EXPECT_EQ(plainError, c.error);
    }
}

TEST_F(ProjectFileOnDisk, AGigabyteThatIsNoProjectFileIsRefusedFromItsHeader) {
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
        // The file is exactly as large as the limit allows, so its size does not rule it out and
        // Read has to look at the content.
        fs::resize_file(path, ProjectFile::kMaxFileSize);
        ProjectFile project = Sentinel();
        std::string error;
        // The counter covers the whole process and only grows, so the cost of one Read is the
        // difference between two readings.
        const uint64_t before = BytesReadSoFar();
        EXPECT_FALSE(project.Read(path, error)) << c.name;
        const uint64_t read = BytesReadSoFar() - before;
        EXPECT_EQ(error, "cannot load project file '" + path + "': " + c.reason);
        // The bound is 1048576 bytes, a 1024th of the file. It leaves room for buffering but fails
        // a Read that loads the file before checking its header.
        EXPECT_LT(read, uint64_t{1} << 20) << c.name << ": read " << read << " bytes to refuse it";
        EXPECT_TRUE(SameRecords(project, Sentinel())) << c.name;
    }
}

TEST_F(ProjectFileOnDisk, AFailedSaveSaysWhyKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::vector<uint8_t> oldBytes = Sentinel().Serialize();
    WriteBytes(PathOf("old.tov"), oldBytes);
    WriteBytes(PathOf("plain"), {'p'});
    ASSERT_TRUE(fs::create_directory(PathOf("folder.tov")));

    ProjectFile big;
    // One block of 65536 bytes with a valid tag: where this project is used, the target is the
    // reason for the failure.
    big.Records().push_back({kEnvelopeGuid, {Block("ENV1", std::string(64 * 1024, 'e'))}});
    ProjectFile badTag;
    // The tag is written as two literals because a hex escape takes in all hex digits that follow,
    // so the digit 1 would become part of it. Joined by the compiler they give four characters,
    // the third of them unprintable.
    badTag.Records().push_back({kEnvelopeGuid,
                                {Block("EN\x01"
                                       "1",
                                       "x")}});
    ProjectFile shortTag;
    // Both characters are printable, but there are two instead of four, which gives the same
    // message as the tag above.
    shortTag.Records().push_back({kEnvelopeGuid, {Block("EN", "x")}});

    // A file in place of a folder: POSIX says so; Windows finds no such path.
#if defined(_WIN32)
    const int notAFolder = ENOENT;
#else
    const int notAFolder = ENOTDIR;
#endif
    // The first four cases fail because of the target, the last two because of the project. Those
    // two aim at an existing file to show that a project that cannot be saved does not cost the
    // old one.
    const struct {
        std::string target;
        const ProjectFile* project;
        std::string reason;
    } cases[] = {
        {"folder.tov", &big, "it is a folder, not a file"},
        {"folder.tov/", &big, "the name ends with '/', so it names a folder, not a file"},
        {"plain/project.tov", &big,
         std::string("cannot create a temporary file beside it: ") + std::strerror(notAFolder)},
        {"missing/project.tov", &big,
         std::string("cannot create a temporary file beside it: ") + std::strerror(ENOENT)},
        {"old.tov", &badTag, "block 0 of record 0 has a tag that is not four printable characters"},
        {"old.tov", &shortTag, "block 0 of record 0 has a tag that is not four printable characters"},
    };
    // Taken once everything is set up and before the first save, so a temporary file left by any
    // case makes a later listing differ.
    const std::vector<std::string> listing = Listing();
    for (const auto& c : cases) {
        const std::string path = PathOf(c.target);
        std::string error;
        EXPECT_FALSE(c.project->Write(path, error)) << c.target;
        EXPECT_EQ(error, "cannot save project file '" + path + "': " + c.reason);
        // The old file, the plain file and the folder are checked after each case, whichever of
        // them was the target.
        EXPECT_EQ(ReadBytes(PathOf("old.tov")), oldBytes) << c.target;
        EXPECT_EQ(ReadBytes(PathOf("plain")), std::vector<uint8_t>{'p'}) << c.target;
        EXPECT_TRUE(fs::is_directory(PathOf("folder.tov"))) << c.target;
        EXPECT_EQ(Listing(), listing) << c.target;
    }
}

}  // namespace
