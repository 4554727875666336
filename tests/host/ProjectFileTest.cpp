// The project file's bytes: layout, round trip, truncation and damage, without the disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Kel_FloatChannel.h"
#include "host/ProjectFile.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Channel.h"
#include "host/Tov_UniqueTimers.h"
#include "tests/host/ProjectFileSamples.h"

namespace {

using namespace project_file_test;

// Parses a copy of exactly `size` bytes, so that the sanitizer sees any read past them.
bool ParseExactly(ProjectFile& project, const std::vector<uint8_t>& bytes, size_t size, std::string& error) {
    // A prefix shorter than the whole file gets its own heap block, so a read of even one byte
    // past `size` leaves the allocation. For size 0 the vector is empty and data() may be null, so
    // Parse has to accept that pair.
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return project.Parse(copy.data(), copy.size(), error);
}

// Pins the format itself: a change that Serialize and Parse made together would still pass a round
// trip, but not this. Integers are stored low byte first. The record size counts what follows the
// size field: 16 bytes of GUID, 4 of block count, 4 of tag, 8 of block size and 2 of data make 34.
// In the GUID the first three fields are little-endian too, so 3C7A52E9 is stored as E9 52 7A 3C,
// while the last eight bytes keep their written order.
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

    // With no records only the header is left: 8 bytes of magic, 4 of version and 4 of record
    // count, 16 in all.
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
    // A block added by hand after the channel's own ones. It exists in the first record only,
    // which lets the loaders below be told apart.
    saver.SaveTag("ENV1");
    saver.SaveBlockSize(3);
    saver.SaveDataToFile("xyz", 3);
    project.AddChannel(kEnvelopeGuid, saver);
    // The saver is reused, so it must be emptied first. Otherwise the second record would also
    // carry the first channel's name and the ENV1 block, and the check on loader1 below would
    // fail.
    saver.Clear();
    ASSERT_TRUE(second.SaveChannel(saver));
    project.AddChannel(kFloatChannelTypeGuid, saver);

    // Parsing starts from a project that already has contents, so a successful Parse must replace
    // the records and not append to them.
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
    // One channel loads record 1 and then record 0. The name has to change with each load, so
    // neither result can be a leftover of the other.
    Kel_FloatChannel loaded;
    ASSERT_TRUE(loaded.LoadChannel(loader1, nullptr));
    EXPECT_STREQ(loaded.GetChannelName(), "second");
    ASSERT_TRUE(loaded.LoadChannel(loader0, nullptr));
    EXPECT_STREQ(loaded.GetChannelName(), "first");
    // Index 2 is one past the last record. The answer is a loader without blocks, so a caller with
    // a bad index finds no tags instead of reading outside the records.
    TovFileLoader outside = parsed.LoaderFor(2);
    EXPECT_TRUE(outside.GetBlocks().empty());
    EXPECT_FALSE(outside.GetInfoIfTag("CHNM"));

    ProjectFile sample = SampleProject();
    const std::vector<uint8_t> sampleBytes = sample.Serialize();
    // The same object is parsed into twice more, from a larger sample and then from a file without
    // records. The last step shows that a valid empty file clears earlier contents.
    ASSERT_TRUE(parsed.Parse(sampleBytes.data(), sampleBytes.size(), error)) << error;
    EXPECT_TRUE(SameRecords(parsed, sample));
    EXPECT_EQ(parsed.Serialize(), sampleBytes);
    ProjectFile none;
    const std::vector<uint8_t> noneBytes = none.Serialize();
    ASSERT_TRUE(parsed.Parse(noneBytes.data(), noneBytes.size(), error)) << error;
    EXPECT_TRUE(parsed.Records().empty());
}

// Tries each length from 0 to one byte short of the whole file, so the cut falls inside the magic,
// the counts, the sizes, the tags and the data in turn. None of them may be reported as
// corruption, and a failed Parse must leave the project as it was.
TEST(ProjectFile, EveryCutOfAFileIsATruncationAndKeepsTheContents) {
    const std::vector<uint8_t> bytes = SampleProject().Serialize();
    const ProjectFile sentinel = Sentinel();
    for (size_t size = 0; size < bytes.size(); ++size) {
        ProjectFile project = Sentinel();
        std::string error;
        ASSERT_FALSE(ParseExactly(project, bytes, size, error)) << "cut at " << size;
        // rfind with start position 0 can only match at the very beginning, so this tests that the
        // message starts with the prefix.
        EXPECT_EQ(error.rfind("truncated project file: ", 0), 0u) << "cut at " << size << ": " << error;
        EXPECT_NE(error.find("offset"), std::string::npos) << "cut at " << size << ": " << error;
        EXPECT_TRUE(SameRecords(project, sentinel)) << "cut at " << size;
    }
}

// Little-endian patches of a field of the one-record file of the layout test.
void Patch(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, size_t width) {
    // Writes the low byte first: value 35 with width 8 becomes 0x23 and seven zeros. The caller
    // must keep offset + width inside the vector, since nothing is checked here.
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The good file is 58 bytes long: a 16-byte header, an 8-byte record size and the 34 bytes it
// counts. Each case changes one field, and the expected message follows from that arithmetic. The
// texts are compared whole, so rewording an error in Parse means changing it here as well.
TEST(ProjectFile, DamagedFilesGiveExactErrorsAndKeepTheContents) {
    ProjectFile one;
    one.Records().push_back({kEnvelopeGuid, {Block("NAME", "ab")}});
    const std::vector<uint8_t> good = one.Serialize();  // offsets: record 16, blocks 40, tag 44, size 48
    struct Case {
        // Where the patch starts in the good file. Appending cases do not use it.
        size_t offset;
        uint64_t value;
        size_t width;  // 0: append `value` bytes of zero instead of patching
        const char* error;
    };
    // Record contents start at offset 24. A record size of 33 ends the record at 57, which leaves
    // one of the two data bytes that start at 56; a size of 20 ends it at 44, before the first
    // tag. A record count of 0 leaves 58 - 16 = 42 bytes over. The sizes UINT64_MAX and 2^63 would
    // wrap or turn negative if added to an offset or held as signed, so a size has to be compared
    // with the bytes that remain. The bad tag bytes 0x01 and 0x7F lie on either side of the
    // printable range, one in the tag's first place and one in its last.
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
            // For the appending case `value` is a count: 1 makes the file 59 bytes long, with a
            // stray zero at offset 58.
            bytes.resize(bytes.size() + static_cast<size_t>(c.value), 0);
        } else {
            Patch(bytes, c.offset, c.value, c.width);
        }
        // A fresh project for each case, so contents spoiled by one failure cannot show up in the
        // next.
        ProjectFile project = Sentinel();
        std::string error;
        EXPECT_FALSE(ParseExactly(project, bytes, bytes.size(), error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(SameRecords(project, sentinel)) << c.error;
    }
    // Short files that do not start like a project file.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'P', 'K'}, std::vector<uint8_t>{'T', 'O', 'X'}}) {
        // 'T', 'O', 'X' agrees with the magic for two bytes and then differs, so it is another
        // kind of file. A short file that agrees in all its bytes counts as truncated instead, as
        // the test of the cuts requires.
        ProjectFile project;
        std::string error;
        EXPECT_FALSE(ParseExactly(project, bytes, bytes.size(), error));
        EXPECT_EQ(error, "not a project file: bad magic at offset 0");
    }
}

// The kind of problem is what a reader acts on (another kind of file gets a hint of what it
// is), so it must follow the bytes, not the message.
TEST(ProjectFile, RefusedBytesAreToldAsAnotherKindOfFileOrADamagedProjectFile) {
    ProjectFile sample;
    sample.Records().push_back({kEnvelopeGuid, {Block("NAME", "ab")}});
    const std::vector<uint8_t> whole = sample.Serialize();
    std::vector<uint8_t> otherVersion = whole;
    // The version follows the magic directly and is little-endian, so setting its low byte turns
    // version 1 into version 2 and leaves the rest of the file valid.
    otherVersion[ProjectFile::kMagicSize] = 2;
    const std::string json = "{\"keys\": []}";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        ProjectFileError kind;
    } cases[] = {
        {"a project file", whole, ProjectFileError::kNone},
        {"JSON text", std::vector<uint8_t>(json.begin(), json.end()), ProjectFileError::kNotProjectFile},
        {"one byte of something else", {'x'}, ProjectFileError::kNotProjectFile},
        {"the magic's first bytes only", {'T', 'O', 'V'}, ProjectFileError::kDamaged},
        {"nothing", {}, ProjectFileError::kDamaged},
        {"another version", otherVersion, ProjectFileError::kDamaged},
        {"a record cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), ProjectFileError::kDamaged},
    };
    for (const auto& refused : cases) {
        ProjectFile project;
        std::string error;
        // Starts as a failure value, so for the intact file Parse has to write kNone itself and
        // cannot leave the variable untouched.
        ProjectFileError kind = ProjectFileError::kDamaged;
        // The loop also covers the intact file: Parse must return true for the kNone row and false
        // for the others.
        EXPECT_EQ(project.Parse(refused.bytes.data(), refused.bytes.size(), error, &kind),
                  refused.kind == ProjectFileError::kNone)
            << refused.what;
        EXPECT_EQ(kind, refused.kind) << refused.what << ": " << error;
        // StartsAsProjectFile needs the complete magic, and so differs from Parse on short input.
        // The three bytes "TOV" are a damaged project file to Parse but give false here, while the
        // file of another version gives true because its magic is whole.
        EXPECT_EQ(ProjectFile::StartsAsProjectFile(refused.bytes.data(), refused.bytes.size()),
                  refused.bytes.size() >= ProjectFile::kMagicSize && refused.kind != ProjectFileError::kNotProjectFile)
            << refused.what;
    }
}

}  // namespace
