// The virtual slot order is what a host calls through: it must never move. Under the Itanium
// C++ ABI a pointer to a virtual member function holds 1 plus the byte offset of its slot in
// the virtual table, so each operation's slot can be read off its member pointer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "envelope/Envelope.h"
#include "envelope/interpolation/Interpolation.h"

namespace {

template <typename MemberPointer>
std::ptrdiff_t SlotOf(MemberPointer pointer) {
    struct Representation {
        std::uintptr_t function;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(MemberPointer) == sizeof(Representation), "Itanium member pointer layout");
    Representation raw;
    std::memcpy(&raw, &pointer, sizeof raw);
    EXPECT_EQ(raw.function % sizeof(void*), 1u) << "not a virtual function";
    return static_cast<std::ptrdiff_t>((raw.function - 1) / sizeof(void*));
}

// Gives the test the protected operation's member pointer.
struct ProtectedSlots : Kel_EnvelopeChannel {
    static auto ChangeInterpolationSlot() { return &ProtectedSlots::ChangeInterpolation; }
};

struct Slot {
    const char* name;
    std::ptrdiff_t slot;
};

void ExpectConsecutive(const std::vector<Slot>& slots, std::ptrdiff_t first) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].slot, first + static_cast<std::ptrdiff_t>(i)) << slots[i].name;
    }
}

using E = Kel_EnvelopeChannel;

}  // namespace

// Slots 0 and 1 hold the virtual destructor (complete and deleting).
TEST(SlotOrder, EnvelopeChannelFollowsTheHostTable) {
    const std::vector<Slot> slots = {
        {"CallChannel", SlotOf(&E::CallChannel)},
        {"OneTimeInitialize", SlotOf(&E::OneTimeInitialize)},
        {"DoEvent", SlotOf(&E::DoEvent)},
        {"GetChannelType", SlotOf(&E::GetChannelType)},
        {"SaveChannel", SlotOf(&E::SaveChannel)},
        {"LoadChannel", SlotOf(&E::LoadChannel)},
        {"SetChannelInterfaceType", SlotOf(&E::SetChannelInterfaceType)},
        {"GetChannelFromChannel", SlotOf(&E::GetChannelFromChannel)},
        {"GetTimeStamp", SlotOf(&E::GetTimeStamp)},
        {"SetTimeStamp()", SlotOf(static_cast<void (E::*)()>(&E::SetTimeStamp))},
        {"DoDependencyInit", SlotOf(&E::DoDependencyInit)},
        {"CheckIndexNrRemoval", SlotOf(&E::CheckIndexNrRemoval)},
        {"GetInternalChild", SlotOf(&E::GetInternalChild)},
        {"CheckPublicChannelInstanceRemoval", SlotOf(&E::CheckPublicChannelInstanceRemoval)},
        {"AddMetaData", SlotOf(&E::AddMetaData)},
        {"SetChannelGroup", SlotOf(&E::SetChannelGroup)},
        {"GetFeedbackClass", SlotOf(&E::GetFeedbackClass)},
        {"SetContextRenderCountName", SlotOf(&E::SetContextRenderCountName)},
        {"GetContextRenderCountName", SlotOf(&E::GetContextRenderCountName)},
        {"GetFloat", SlotOf(&E::GetFloat)},
        {"GetOldFloat", SlotOf(&E::GetOldFloat)},
        {"SetFloat", SlotOf(&E::SetFloat)},
        {"GetDefaultFloat", SlotOf(&E::GetDefaultFloat)},
        {"SetDefaultFloat", SlotOf(&E::SetDefaultFloat)},
        {"GetDefaultFloatSetting", SlotOf(&E::GetDefaultFloatSetting)},
        {"SetDefaultFloatSetting", SlotOf(&E::SetDefaultFloatSetting)},
        {"Release", SlotOf(&E::Release)},
        {"GetLeftKey", SlotOf(&E::GetLeftKey)},
        {"GetRightKey", SlotOf(&E::GetRightKey)},
        {"GetClosestKey", SlotOf(&E::GetClosestKey)},
        {"AddKey", SlotOf(&E::AddKey)},
        {"DelKey", SlotOf(&E::DelKey)},
        {"SetKeyValue", SlotOf(&E::SetKeyValue)},
        {"SetKeyFrame", SlotOf(&E::SetKeyFrame)},
        {"SetKeyParameter", SlotOf(&E::SetKeyParameter)},
        {"SetKeyType", SlotOf(&E::SetKeyType)},
        {"GetKeyValue", SlotOf(&E::GetKeyValue)},
        {"GetKeyCount", SlotOf(&E::GetKeyCount)},
        {"GetKeyFrame", SlotOf(&E::GetKeyFrame)},
        {"GetKeyParameter", SlotOf(&E::GetKeyParameter)},
        {"GetKeyType", SlotOf(&E::GetKeyType)},
        {"CalculateFloat", SlotOf(&E::CalculateFloat)},
        {"GetKeyPrecalc", SlotOf(&E::GetKeyPrecalc)},
        {"UpdateTangents", SlotOf(&E::UpdateTangents)},
        {"SetInsertType", SlotOf(&E::SetInsertType)},
        {"GetInsertType", SlotOf(&E::GetInsertType)},
        {"SetTimeStamp(unsigned)", SlotOf(static_cast<void (E::*)(uint32_t)>(&E::SetTimeStamp))},
        {"DeepCopy", SlotOf(&E::DeepCopy)},
        {"GetItem", SlotOf(&E::GetItem)},
        {"AtKey", SlotOf(&E::AtKey)},
        {"CopyKey", SlotOf(&E::CopyKey)},
        {"SetTimerID", SlotOf(&E::SetTimerID)},
        {"GetTimerID", SlotOf(&E::GetTimerID)},
        {"ChangeInterpolation", SlotOf(ProtectedSlots::ChangeInterpolationSlot())},
        {"CalculateFloats", SlotOf(&E::CalculateFloats)},
    };
    ExpectConsecutive(slots, 2);
}

// A host that derives its own channel allocates the object itself, by the size it was compiled
// with: the envelope's own members must keep to the bytes they have always had.
TEST(SlotOrder, EnvelopeChannelKeepsItsSize) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "the size is held for 64-bit targets";
    EXPECT_EQ(sizeof(Kel_EnvelopeChannel), 464u);
}

TEST(SlotOrder, InterpolatorsKeepTheirFiveSlotsFirst) {
    ExpectConsecutive({{"CalculateValue", SlotOf(&Interpolation::CalculateValue)},
                       {"GetNParams", SlotOf(&Interpolation::GetNParams)},
                       {"SetParam", SlotOf(&Interpolation::SetParam)},
                       {"GetType", SlotOf(&Interpolation::GetType)},
                       {"RecalcTangents", SlotOf(&Interpolation::RecalcTangents)}},
                      0);
    // The derived classes override in place and add no slot of their own.
    EXPECT_EQ(SlotOf(&HerInterpolation::CalculateValue), 0);
    EXPECT_EQ(SlotOf(&HerInterpolation::SetParam), 2);
    EXPECT_EQ(SlotOf(&HerInterpolation::RecalcTangents), 4);
    EXPECT_EQ(SlotOf(&LinInterpolation::CalculateValue), 0);
    EXPECT_EQ(SlotOf(&LinInterpolation::GetType), 3);
}
