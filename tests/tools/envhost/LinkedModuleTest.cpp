// The library driven as a build without shared libraries drives it: the module's entry points
// handed to the registry, and every curve and project taken from bytes and given back as bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/LinkedModule.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "curvelib/ToolHost.h"
#include "host/Kel_FloatChannel.h"
#include "module/EnvelopeModule.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

constexpr const char* kCurveText = R"({
  "name": "fade",
  "insertType": "linear",
  "keys": [
    {"frame": 0.0, "value": 1.0, "type": "constant"},
    {"frame": 10.0, "value": -0.5, "type": "hermite", "tension": 0.25, "bias": -1.0, "continuity": 0.5},
    {"frame": 20.0, "value": 3.0, "type": "linear"}
  ]
}
)";

struct Linked {
    ToolHost host;
    ModuleRegistry modules;
    Linked() { modules.Add(std::make_unique<LinkedModule>("envelope", GetType, InitDLL)); }
};

TEST(LinkedModule, CurveTextGoesThroughAnEnvelopeAndAProjectUnchanged) {
    Linked linked;
    ASSERT_EQ(linked.modules.Modules().size(), 1u);
    const Curve curve = ParseCurve(kCurveText, "fade.json");

    EnvelopePtr envelope = linked.modules.CreateEnvelope();
    BuildEnvelope(curve, *envelope, linked.host.Timers());
    // The channel's name is the envelope's, not part of the curve read back.
    Curve unnamed = curve;
    unnamed.name.reset();
    EXPECT_EQ(FormatCurve(ReadEnvelope(*envelope, linked.host.Timers())), FormatCurve(unnamed));
    EXPECT_STREQ(envelope->GetChannelName(), "fade");
    // Written as the keys are read, the text is the same, and so is its size.
    std::ostringstream streamed;
    EXPECT_EQ(WriteEnvelopeCurve(*envelope, linked.host.Timers(), streamed), FormatCurve(unnamed).size());
    EXPECT_EQ(streamed.str(), FormatCurve(unnamed));

    const std::vector<uint8_t> bytes = BuildProject({curve, curve}, linked.modules, linked.host).Serialize();
    ProjectFile project = ParseProjectBytes(bytes.data(), bytes.size(), "in memory");
    std::ostringstream shown, notes;
    EXPECT_EQ(ShowProject(project, "in memory", 1, linked.modules, linked.host, shown, notes), 1u);
    EXPECT_EQ(shown.str(), FormatCurve(curve));
    EXPECT_EQ(notes.str(), "");
}

TEST(LinkedModule, BytesThatAreNoProjectAreRefusedByTheirName) {
    const std::string curveBytes = kCurveText;
    try {
        ParseProjectBytes(reinterpret_cast<const uint8_t*>(curveBytes.data()), curveBytes.size(), "pasted");
        FAIL() << "curve text parsed as a project";
    } catch (const InputError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot load project file 'pasted': not a project file"));
        EXPECT_THAT(error.what(), HasSubstr("a curve file?"));
        EXPECT_THAT(error.Hint(), HasSubstr("envhost save"));
    }
}

// Entry points that are not the envelope module's, each refused with its reason.
ChannelType* NoRecord() { return nullptr; }
ChannelType* OtherType() {
    static ChannelType record;
    std::memcpy(record.name, "Other", sizeof "Other");
    record.typeGuid = kFloatChannelTypeGuid;
    return &record;
}
ChannelType* OtherBase() {
    static ChannelType record = *GetType();
    record.baseTypeGuid = kEnvelopeTypeGuid;
    return &record;
}

TEST(LinkedModule, EntryPointsOfNoEnvelopeModuleAreSkippedWithTheReason) {
    const struct {
        GetTypeFunction getType;
        const char* reason;
    } cases[] = {
        {NoRecord, "GetType answered no record"},
        {OtherType, "its record is 'Other' "},
        {OtherBase, "its envelope record names the base type "},
    };
    for (const auto& refused : cases) {
        ToolHost host;
        ModuleRegistry modules;
        modules.Add(std::make_unique<LinkedModule>("refused", refused.getType, InitDLL));
        EXPECT_TRUE(modules.Modules().empty()) << refused.reason;
        ASSERT_EQ(modules.Skipped().size(), 1u) << refused.reason;
        EXPECT_EQ(modules.Skipped()[0].file, "refused");
        EXPECT_THAT(modules.Skipped()[0].reason, HasSubstr(refused.reason));
        EXPECT_THROW(modules.CreateEnvelope(), Failure) << refused.reason;
    }
}

TEST(LinkedModule, ASecondModuleOfTheSameTypeIsSkipped) {
    Linked linked;
    linked.modules.Add(std::make_unique<LinkedModule>("again", GetType, InitDLL));
    ASSERT_EQ(linked.modules.Modules().size(), 1u);
    EXPECT_EQ(linked.modules.EnvelopeModule().file, "envelope");
    ASSERT_EQ(linked.modules.Skipped().size(), 1u);
    EXPECT_THAT(linked.modules.Skipped()[0].reason, HasSubstr("is already registered by envelope"));
}

}  // namespace
}  // namespace envhost
