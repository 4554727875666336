// The diagnostic texts, letter for letter: a host shows them as they are, and they must not
// change. The other tests compare reports with the constants that the code uses; only this table
// catches a changed letter in a constant.
#include <gtest/gtest.h>

#include "envelope/EnvelopeMessages.h"

namespace {

TEST(MessageTexts, AreTheFixedTexts) {
    using namespace envelope_messages;
    const struct {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"kChangeInterpolation", kChangeInterpolation, "Kel_EnvelopeChannel::ChangeInterpolation in Envelope."},
        {"kChangeInterpolationLast", kChangeInterpolationLast, "Kel_EnvelopeChannel::ChangeInterpolation in Envelope"},
        {"kParametersOnNonHermite", kParametersOnNonHermite,
         "Error: Envelope\n\na key has parameters while its not a TCB!"},
        {"kHermiteNeighbourWithoutTriple", kHermiteNeighbourWithoutTriple,
         "Error: Envelope\n\nThe neighbour of a hermite key is also an hermite key\n"
         "but it does not have pKeyParamsLeft(or it is NULL)"},
        {"kLeftKeyMissing", kLeftKeyMissing, "error! leftkey=0"},
        {"kInsertFailed", kInsertFailed, "insert failed!!!"},
        {"kParameterOutOfRange", kParameterOutOfRange,
         "Error: Kel_EnvelopeChannel::SetKeyParameter()\nParameters out of range!"},
        {"kSourceKeyMissing", kSourceKeyMissing, "SourceKey was NULL during copy"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.text, c.expected) << c.name;
}

}  // namespace
