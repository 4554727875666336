#include "curvelib/TextEscape.h"

#include <gtest/gtest.h>

#include <sstream>

namespace envhost {
namespace {

struct EscapeCase {
    std::string text;
    std::string quoted;   // QuotedText
    std::string written;  // WriteEscaped
};

TEST(TextEscapeTest, ControlCharactersAndBytesThatAreNotUtf8AreEscaped) {
    const EscapeCase cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        {"\x1b[31mred", "\"\\u001B[31mred\"", "\\u001B[31mred"},
        {"tab\there\nnext", "\"tab\\u0009here\\u000Anext\"", "tab\\u0009here\\u000Anext"},
        {std::string("nul\0x", 5), "\"nul\\u0000x\"", "nul\\u0000x"},
        {"del\x7f", "\"del\\u007F\"", "del\\u007F"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\"", "caf\xc3\xa9"},                 // é passes
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"", "\xf0\x9f\x98\x80"},  // four bytes pass
        {"csi\xc2\x9b", "\"csi\\u009B\"", "csi\\u009B"},                   // a C1 control
        {"\xc2\xa0", "\"\xc2\xa0\"", "\xc2\xa0"},                          // the first after C1 passes
        {"bad\xff", "\"bad\\xFF\"", "bad\\xFF"},
        {"\xe0\x80\x80", "\"\\xE0\\x80\\x80\"", "\\xE0\\x80\\x80"},                // overlong
        {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\"", "\\xED\\xA0\\x80"},                // a surrogate
        {"cut\xe2\x82", "\"cut\\xE2\\x82\"", "cut\\xE2\\x82"},                     // a sequence cut short
        {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\"", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
    };
    for (const EscapeCase& c : cases) {
        // Names the failing row by its escaped form, which keeps raw control bytes out of the
        // test's output.
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(QuotedText(c.text), c.quoted);
        std::ostringstream out;
        WriteEscaped(out, c.text);
        EXPECT_EQ(out.str(), c.written);
    }
}

}  // namespace
}  // namespace envhost
