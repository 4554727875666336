/*
 * Checks that a float channel keeps four things apart: its value, its old value, its default and
 * the flag that goes with the default. Setting a value leaves the old one alone until CallChannel
 * takes it over, and both ways of copying carry the value and the default settings along.
 */
#include <gtest/gtest.h>

#include "host/Kel_FloatChannel.h"
#include "host/Tov_Channel.h"

namespace {

TEST(Kel_FloatChannel, AnswersTheValueItWasSetThroughTheVirtualTable) {
    Kel_FloatChannel channel;
    EXPECT_STREQ(channel.GetChannelName(), "Float");
    EXPECT_EQ(channel.GetFloat(), 0.0f);
    Kel_FloatChannel& asFloat = channel;
    asFloat.SetFloat(2.5f);
    EXPECT_EQ(channel.floatValue, 2.5f);
    EXPECT_EQ(asFloat.GetFloat(), 2.5f);
    channel.floatValue = -0.0f;
    EXPECT_EQ(asFloat.GetFloat(), -0.0f);
}

TEST(Kel_FloatChannel, CallChannelKeepsTheOldValue) {
    Kel_FloatChannel channel;
    channel.SetFloat(1.0f);
    // The call goes through the base class, as for a caller that doesn't know the channel's type,
    // and must still reach the float channel's own step.
    Tov_Channel& base = channel;
    base.CallChannel();
    EXPECT_EQ(channel.GetOldFloat(), 1.0f);
    channel.SetFloat(3.0f);
    // SetFloat(3) alone does not move the old value; it reads 1 until the next CallChannel.
    EXPECT_EQ(channel.GetOldFloat(), 1.0f);
    base.CallChannel();
    EXPECT_EQ(channel.GetOldFloat(), 3.0f);
    EXPECT_EQ(channel.GetFloat(), 3.0f);
}

TEST(Kel_FloatChannel, DefaultsAndCopies) {
    Kel_FloatChannel channel;
    EXPECT_FALSE(channel.GetDefaultFloatSetting());
    channel.SetDefaultFloat(4.0f);
    channel.SetDefaultFloatSetting(true);
    channel.SetFloat(5.0f);
    Kel_FloatChannel copy(channel);
    Kel_FloatChannel assigned;
    assigned = channel;
    for (Kel_FloatChannel* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetFloat(), 5.0f);
        EXPECT_EQ(c->GetDefaultFloat(), 4.0f);
        EXPECT_TRUE(c->GetDefaultFloatSetting());
    }
}

}  // namespace
