// Sample tables as spreadsheets write them, and the messages for the ones that cannot be read.
#include <gtest/gtest.h>

#include "curvelib/ToolError.h"
#include "curvelib/fit/SampleCsv.h"

namespace envhost {
namespace {

// Column numbers count from 1: columns 1 and 3 of the row 0, 7, 8 give frame 0 and value 8. With
// no columns asked for, the header decides where it names frame and value, so the row 1,9,0 under
// value,x,frame is frame 0 with value 1.
TEST(SampleCsvTest, ReadsTheNamedOrDefaultColumns) {
    const struct {
        const char* what;
        std::string text;
        SampleColumns columns;
        std::vector<float> frames, values;
    } cases[] = {
        {"no header: the first two columns", "0,1\n1,2.5\n", {}, {0, 1}, {1, 2.5f}},
        {"frame and value found in the header", "value,x,frame\n1,9,0\n2,9,4\n", {}, {0, 4}, {1, 2}},
        {"columns by header name, any case", "Time;Height;Speed\n0;5;1\n2;6;1\n", {"time", "SPEED"}, {0, 2}, {1, 1}},
        {"columns by number", "0\t7\t8\n1\t9\t10\n", {"1", "3"}, {0, 1}, {8, 10}},
        {"byte order mark, CR LF, blank lines, spaces",
         "\xEF\xBB\xBF"
         "frame, value\r\n\r\n 0 , 1 \r\n2,3\r\n",
         {},
         {0, 2},
         {1, 3}},
        {"a header only", "frame,value\n", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SampleTable table = ParseSampleCsv(c.text, "t.csv", c.columns);
        EXPECT_EQ(table.frames, c.frames);
        EXPECT_EQ(table.values, c.values);
    }
}

TEST(SampleCsvTest, NamesTheLineAndColumnOfWhatCannotBeRead) {
    const struct {
        std::string text;
        SampleColumns columns;
        std::string message;
    } cases[] = {
        {"", {}, "t.csv: there are no samples (the table is empty)"},
        {"frame,value\n0,1\n1,x\n", {}, "t.csv:3, column 2: 'x' is not a number"},
        // A long cell is quoted as import quotes one: its first 40 bytes, control characters as '?'.
        {"frame,value\n0,\x01" + std::string(100000, 'x') + "\n",
         {},
         "t.csv:2, column 2: '?" + std::string(39, 'x') + "...' is not a number"},
        {"0,1\n1\n", {}, "t.csv:2, column 2: the row has only 1 cells"},
        {"frame,value\n0,1\n", {"frame", "speed"}, "t.csv:1: no column \"speed\""},
        {"0,1\n", {"time", ""}, "t.csv:1: no column \"time\" (the table has no header line)"},
        {"0,1e39\n", {}, "t.csv:1, column 2: '1e39' is beyond the range of a float (the largest is 3.4028235e+38)"},
    };
    for (const auto& c : cases) {
        try {
            ParseSampleCsv(c.text, "t.csv", c.columns);
            // Reached only if nothing was thrown; the failure is recorded and the loop goes on to
            // the next case.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const InputError& e) {
            // Comparing with a std::string compares the text, not the pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A table read in pieces, as a file is read in chunks, split anywhere (inside the byte order
// mark, a number, a CR LF), reads as the whole; and a row beyond the samples allowed is refused.
TEST(SampleCsvTest, ReadsATableGivenInPiecesAsAWholeOne) {
    const std::string text =
        "\xEF\xBB\xBF"
        "time;height\r\n\r\n0;1.5\r\n1;1.75\n2;2";
    // The header names neither frame nor value, so the first two columns are read.
    const SampleTable whole = ParseSampleCsv(text, "t.csv", {});
    EXPECT_EQ(whole.frames, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(whole.values, (std::vector<float>{1.5f, 1.75f, 2}));
    // The text has 35 bytes, so the two split points make 666 pairs, including those with empty
    // pieces at either end or in the middle.
    for (size_t first = 0; first <= text.size(); ++first) {
        for (size_t second = first; second <= text.size(); ++second) {
            // A limit of 3 equals the number of samples, which shows that a table may fill its
            // limit exactly.
            SampleCsvReader reader("t.csv", {}, 3);
            reader.Add(text.substr(0, first));
            reader.Add(text.substr(first, second - first));
            reader.Add(text.substr(second));
            // The last row has no line end, so it is not known to be complete until Finish.
            const SampleTable table = reader.Finish();
            EXPECT_EQ(table.frames, whole.frames) << "split at " << first << " and " << second;
            EXPECT_EQ(table.values, whole.values) << "split at " << first << " and " << second;
        }
    }
    SampleCsvReader reader("t.csv", {}, 2);
    try {
        reader.Add(text);
        reader.Finish();
        ADD_FAILURE() << "no error for a third sample";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "t.csv:5: more than 2 samples");
    }
}

// One separator is enough, even in a header without data rows, and a blank line in front does not
// matter.
TEST(SampleCsvTest, TellsATableFromOtherText) {
    EXPECT_TRUE(LooksLikeSampleCsv("\n0,1\n"));
    EXPECT_TRUE(LooksLikeSampleCsv("a\tb\n"));
    EXPECT_FALSE(LooksLikeSampleCsv("{\"keys\": []}"));
    EXPECT_FALSE(LooksLikeSampleCsv(""));
}

}  // namespace
}  // namespace envhost
