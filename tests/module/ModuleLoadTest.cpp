// Loads the built module file by its name, as a host does, and drives an envelope through its
// entry points and virtual interface alone. This program links the host's libraries only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Kel_FloatChannel.h"
#include "host/Tov_List.h"
#include "module/EnvelopeModule.h"
#include "tests/support/LoadedLibrary.h"

namespace {

// Loads the module anew for each test and looks up its two entry points; the fixture's end gives
// the library back.
class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string file = ProgramFolder() + "/3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3" + kSharedLibrarySuffix;
        module = std::make_unique<LoadedLibrary>(file);
        // Stands before the symbol lookups, which need a library handle. A fatal failure in SetUp
        // keeps the test body from running, so the tests call both pointers unchecked.
        ASSERT_TRUE(module->IsLoaded()) << file << ": " << module->Error();
        getType = reinterpret_cast<GetTypeFunction>(module->Symbol("GetType"));
        initDll = reinterpret_cast<InitDLLFunction>(module->Symbol("InitDLL"));
        ASSERT_NE(getType, nullptr);
        ASSERT_NE(initDll, nullptr);
    }

    // Its end unloads the module's code, destructors included, so a test must delete its envelopes
    // before it returns.
    std::unique_ptr<LoadedLibrary> module;
    GetTypeFunction getType = nullptr;
    InitDLLFunction initDll = nullptr;
};

}  // namespace

TEST_F(LoadedModule, AnswersTheSameTypeRecordAtEveryCall) {
    ChannelType* first = getType();
    ChannelType* second = getType();
    // Compares addresses, not contents: both calls must hand out one record.
    ASSERT_EQ(first, second);
    EXPECT_STREQ(first->name, "Envelope");
    EXPECT_EQ(FormatGuid(first->typeGuid), "3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3");
    EXPECT_EQ(first->baseTypeGuid, kFloatChannelTypeGuid);
    EXPECT_EQ(first->interfaceVersion, 1);
}

TEST_F(LoadedModule, DrivesAnEnvelopeThroughItsVirtualInterface) {
    Kel_EnvelopeChannel* envelope = initDll();
    ASSERT_NE(envelope, nullptr);
    Tov_Channel* channel = envelope;  // what a host holds
    EXPECT_STREQ(channel->GetChannelName(), "Envelope");
    ASSERT_EQ(channel->GetChildCreationCount(), 1);
    EXPECT_STREQ(channel->GetChildCreateType(0)->linkType.name, "Value");
    EXPECT_STREQ(channel->GetChildCreateType(0)->typeName, "Float");

    Tov_List dependencies;
    channel->DoDependencyInit(&dependencies);
    ASSERT_EQ(dependencies.GetItemCount(), 2);
    EXPECT_EQ(*static_cast<GUID*>(dependencies.GetItem(1)), kFloatChannelTypeGuid);

    EXPECT_EQ(envelope->GetInsertType(), 2);
    // Each value equals its frame, so the curve must give back the time itself: at 15, between the
    // keys at 10 and 30, 10 + 20 * 5/20 = 15.
    for (float frame : {0.0f, 10.0f, 30.0f}) envelope->SetKeyValue(envelope->AddKey(frame), frame);
    EXPECT_EQ(envelope->GetKeyCount(), 3);

    Kel_FloatChannel time;
    ASSERT_TRUE(channel->SetChild(0, &time));
    // GetFloat evaluates at the child's value, 15, while CalculateFloat below uses its argument,
    // 20, whatever the child holds.
    time.SetFloat(15.0f);
    EXPECT_EQ(envelope->GetFloat(), 15.0f);
    EXPECT_EQ(envelope->CalculateFloat(20.0f), 20.0f);

    Kel_EnvelopeChannel* copy = initDll();
    ASSERT_NE(copy, nullptr);
    copy->DeepCopy(envelope);
    EXPECT_EQ(copy->GetKeyCount(), 3);
    // The source goes first: the copy must still evaluate from keys of its own.
    delete envelope;
    EXPECT_EQ(copy->CalculateFloat(15.0f), 15.0f);
    delete copy;
}
