/*
 * Checks the text form of GUIDs and their comparison. Parsing accepts either letter case and an
 * optional pair of braces and answers an empty optional for other text, while formatting gives one
 * fixed form, so the tests go from text to value and back. The known channel and timer GUIDs serve
 * as expected values.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/ChannelType.h"
#include "host/Kel_FloatChannel.h"
#include "host/Tov_UniqueTimers.h"

namespace {

TEST(Guid, ParsesTheUsualFormsAndFormatsUpperCaseWithoutBraces) {
    struct Case {
        const char* text;
        GUID expected;
    };
    const Case cases[] = {
        {"A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4", kFloatChannelTypeGuid},
        {"a91d6f20-7b3c-4e85-9d42-1f6c8e0b27a4", kFloatChannelTypeGuid},
        {"{5E08B3C1-2F9A-4D67-B1C5-7A3E94D0F862}", kUniqueTimersGuid},
        {"00000000-0000-0000-0000-000000000000", GUID{}},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
         GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseGuid(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected);
        // Formatting and parsing again must give the same value, whichever accepted form the text
        // had.
        const auto again = ParseGuid(FormatGuid(*parsed));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, c.expected);
    }
    EXPECT_EQ(FormatGuid(kFloatChannelTypeGuid), "A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4");
    // Small values are padded with zeros to the full width of their field. The first two bytes of
    // Data4 make up the fourth group, 0405, and the other six the last.
    EXPECT_EQ(FormatGuid(GUID{0x1, 0x2, 0x3, {0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB}}),
              "00000001-0002-0003-0405-060708090A0B");
}

TEST(Guid, RejectsMalformedText) {
    // Each text breaks one rule of the form, and several keep the right length, so a check of the
    // length alone would let them through.
    const char* const texts[] = {
        "",
        "A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A",    // a digit short
        "A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A40",  // a digit too many
        "A91D6F20-7B3C-4E85-9D421-F6C8E0B27A4",   // hyphen one place late
        "A91D6F20+7B3C-4E85-9D42-1F6C8E0B27A4",   // another separator
        "A91D6F207B3C4E859D421F6C8E0B27A4",       // no hyphens
        "G91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4",   // not a hex digit
        " A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A",   // leading blank
        "{A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4",  // one brace
        "A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4}",
        "(A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4)",  // other brackets
        "{{A91D6F20-7B3C-4E85-9D42-1F6C8E0B27A4}}",
    };
    for (const char* text : texts) EXPECT_FALSE(ParseGuid(text).has_value()) << '"' << text << '"';
}

TEST(Guid, EqualityLooksAtEveryField) {
    const GUID base = kFloatChannelTypeGuid;
    EXPECT_TRUE(base == kFloatChannelTypeGuid);
    EXPECT_FALSE(base != kFloatChannelTypeGuid);
    // Fields 0 to 2 are Data1 to Data3, fields 3 to 10 the eight bytes of Data4.
    for (int field = 0; field < 3 + 8; ++field) {
        // A fresh copy per round differs from the base in a single bit of one field; field 10, for
        // example, flips Data4[7]. A comparison that skipped a field would fail at its number.
        GUID other = base;
        if (field == 0)
            other.Data1 ^= 1u;
        else if (field == 1)
            other.Data2 ^= 1u;
        else if (field == 2)
            other.Data3 ^= 1u;
        else
            other.Data4[field - 3] ^= 1u;
        EXPECT_FALSE(base == other) << "field " << field;
        EXPECT_TRUE(base != other) << "field " << field;
    }
}

}  // namespace
