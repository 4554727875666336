// A host that derives its own channel from Kel_EnvelopeChannel and an interpolator of its own
// from LinInterpolation, linked against the module file itself: the module's exports are all
// that such a host needs (its constructors, destructors, every virtual operation, the copy, the
// assignment and the type information). This program compiles no envelope code of its own.
#include <gtest/gtest.h>

#include "envelope/Envelope.h"
#include "host/Kel_FloatChannel.h"

namespace {

// Counts the searches that the module's own evaluation makes through the virtual table.
class CountingEnvelope : public Kel_EnvelopeChannel {
public:
    int GetLeftKey(float time) noexcept override {
        ++searches;
        return Kel_EnvelopeChannel::GetLeftKey(time);
    }
    int searches = 0;
};

// A linear segment at half height.
class HalfLinear : public LinInterpolation {
public:
    float CalculateValue(int index, Tov_List* keys, float position) override {
        return LinInterpolation::CalculateValue(index, keys, position) / 2.0f;
    }
};

TEST(DerivedChannel, OverridesTakeEffectInTheModulesOwnOperations) {
    CountingEnvelope envelope;
    envelope.SetInsertType(kTypeLinear);
    envelope.SetKeyValue(envelope.AddKey(0.0f), 0.0f);
    envelope.SetKeyValue(envelope.AddKey(10.0f), 10.0f);
    envelope.searches = 0;
    EXPECT_EQ(envelope.CalculateFloat(5.0f), 5.0f);
    EXPECT_EQ(envelope.searches, 1);

    HalfLinear half;
    static_cast<EnvelopeKey*>(envelope.GetItem(0))->pInterpolation = &half;
    EXPECT_EQ(envelope.CalculateFloat(5.0f), 2.5f);
    EXPECT_EQ(envelope.GetKeyType(0), kTypeLinear);
    static_cast<EnvelopeKey*>(envelope.GetItem(0))->pInterpolation = nullptr;  // the key's, before `half` ends
    envelope.SetKeyType(0, kTypeLinear);
}

TEST(DerivedChannel, CopiesAssignsCastsAndDestroysThroughTheBase) {
    CountingEnvelope source;
    source.SetKeyValue(source.AddKey(2.0f), 7.0f);
    CountingEnvelope copy(source);
    CountingEnvelope assigned;
    assigned = source;
    EXPECT_EQ(copy.GetKeyValue(0), 7.0f);
    EXPECT_EQ(assigned.GetKeyFrame(0), 2.0f);

    Tov_Channel* channel = new CountingEnvelope();
    auto* envelope = dynamic_cast<Kel_EnvelopeChannel*>(channel);
    ASSERT_NE(envelope, nullptr);
    EXPECT_NE(dynamic_cast<CountingEnvelope*>(envelope), nullptr);
    Kel_FloatChannel plain;
    EXPECT_EQ(dynamic_cast<Kel_EnvelopeChannel*>(static_cast<Tov_Channel*>(&plain)), nullptr);
    delete channel;  // the virtual destructor, through the host's base
}

}  // namespace
