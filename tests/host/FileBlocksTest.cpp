// The in-memory block saver and loader that channels save into and load from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"

namespace {

// Turns text into the byte vector a block stores, without a terminating zero, so "abc" gives
// exactly three bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// SaveTag opens a block, and the size and data calls after it apply to that block until the next
// SaveTag.
TEST(TovFileSaver, CollectsBlocksInOrderWithTheirAnnouncedData) {
    TovFileSaver saver;
    EXPECT_TRUE(saver.SaveTag("ENV1"));
    EXPECT_TRUE(saver.SaveBlockSize(3));
    // Data may arrive in pieces. Two bytes and then one fill the announced 3, so a fourth is
    // refused and the block still holds just "abc".
    EXPECT_TRUE(saver.SaveDataToFile("ab", 2));
    EXPECT_TRUE(saver.SaveDataToFile("c", 1));
    EXPECT_FALSE(saver.SaveDataToFile("d", 1)) << "past the announced size";
    EXPECT_TRUE(saver.SaveTag("TCBS"));
    EXPECT_TRUE(saver.SaveBlockSize(0));
    // A null pointer passes when the length is 0, which is how an empty block is written; one byte
    // more exceeds the announced 0.
    EXPECT_TRUE(saver.SaveDataToFile(nullptr, 0));
    EXPECT_FALSE(saver.SaveDataToFile(nullptr, 1));

    const std::vector<TovFileBlock>& blocks = saver.GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].tag, "ENV1");
    EXPECT_EQ(blocks[0].size, 3u);
    EXPECT_EQ(blocks[0].data, Bytes("abc"));
    EXPECT_EQ(blocks[1].tag, "TCBS");
    EXPECT_EQ(blocks[1].size, 0u);
    EXPECT_TRUE(saver.IsComplete());

    saver.Clear();
    EXPECT_TRUE(saver.GetBlocks().empty());
}

TEST(TovFileSaver, RefusesCallsWithoutATagOrWithABadTag) {
    TovFileSaver saver;
    EXPECT_FALSE(saver.SaveBlockSize(1));
    EXPECT_FALSE(saver.SaveDataToFile("x", 1));
    // A tag has exactly four characters. A refused one must not leave a half-made block behind,
    // which the check after the loop holds.
    for (const char* tag : {static_cast<const char*>(nullptr), "", "ABC", "ABCDE"}) {
        EXPECT_FALSE(saver.SaveTag(tag)) << (tag != nullptr ? tag : "null");
    }
    EXPECT_TRUE(saver.GetBlocks().empty());
}

TEST(TovFileSaver, IsCompleteOnlyWhenEveryBlockGotItsAnnouncedSize) {
    struct Case {
        bool announce;
        uint64_t announced;
        uint64_t written;
        bool complete;
    };
    // A block whose size was never announced stays incomplete even when nothing was written, so an
    // empty block needs an explicit SaveBlockSize(0).
    const Case cases[] = {{true, 4, 4, true}, {true, 4, 3, false}, {false, 0, 0, false}, {false, 0, 4, false}};
    const char data[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        TovFileSaver saver;
        saver.SaveTag("TCCF");
        if (c.announce) saver.SaveBlockSize(c.announced);
        saver.SaveDataToFile(data, c.written);
        EXPECT_EQ(saver.IsComplete(), c.complete) << c.announce << ' ' << c.announced << ' ' << c.written;
    }
}

TEST(TovFileLoader, FindsTheFirstBlockOfATagAndCopiesIt) {
    TovFileLoader loader(
        {TovFileBlock{"NAME", 2, Bytes("xy")}, TovFileBlock{"TCBS", 0, {}}, TovFileBlock{"NAME", 3, Bytes("zzz")}});
    ASSERT_TRUE(loader.GetInfoIfTag("NAME"));
    EXPECT_EQ(loader.GetSizeDataBlock(false), 2u);
    // With true the answer is 12 more than the data alone: 2 becomes 14.
    EXPECT_EQ(loader.GetSizeDataBlock(true), 14u);
    char buffer[4] = {'-', '-', '-', '-'};
    ASSERT_TRUE(loader.CopyTagDataToPointer(buffer));
    // Just the two data bytes are copied, with no terminator, so the dashes behind them survive.
    EXPECT_EQ(std::string(buffer, 4), "xy--");

    ASSERT_TRUE(loader.GetInfoIfTag("TCBS"));
    EXPECT_EQ(loader.GetSizeDataBlock(false), 0u);
    // Copying an empty block succeeds without touching the buffer, but a null destination is
    // refused even then.
    EXPECT_TRUE(loader.CopyTagDataToPointer(buffer));
    EXPECT_FALSE(loader.CopyTagDataToPointer(nullptr));
}

TEST(TovFileLoader, AMissedTagLeavesNoCurrentBlock) {
    TovFileLoader loader({TovFileBlock{"NAME", 2, Bytes("xy")}});
    for (const char* tag : {"TCCF", "NAM", "NAMEX", static_cast<const char*>(nullptr)}) {
        // NAME is found anew in each round, so that every miss has a current block to clear.
        ASSERT_TRUE(loader.GetInfoIfTag("NAME"));
        EXPECT_FALSE(loader.GetInfoIfTag(tag)) << (tag != nullptr ? tag : "null");
        EXPECT_EQ(loader.GetSizeDataBlock(false), 0u);
        EXPECT_EQ(loader.GetSizeDataBlock(true), 0u);
        char buffer[2] = {'-', '-'};
        EXPECT_FALSE(loader.CopyTagDataToPointer(buffer));
        EXPECT_EQ(std::string(buffer, 2), "--");
    }
}

}  // namespace
