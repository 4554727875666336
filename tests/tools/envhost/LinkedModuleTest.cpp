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
#include "curvelib/interchange/Base64.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/GltfKeyRecord.h"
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

// A LINEAR sampler at one frame per second with keys at frames 0, 1 and 2 (values 1, 3, 2), and
// the keys recorded in its extras.
std::string LinearAssetRecording(const std::vector<KeyRecord>& recorded, uint8_t insertType) {
    const float floats[] = {0, 1, 2, 1, 3, 2};
    std::vector<uint8_t> bytes(sizeof floats);
    std::memcpy(bytes.data(), floats, sizeof floats);
    nlohmann::ordered_json sampler = {{"input", 0}, {"output", 1}, {"interpolation", "LINEAR"}};
    sampler["extras"] = KeyRecordExtra(recorded, insertType);
    const nlohmann::ordered_json asset = {
        {"asset", {{"version", "2.0"}, {"extras", {{"framesPerSecond", 1}}}}},
        {"buffers", {{{"byteLength", 24}, {"uri", "data:application/octet-stream;base64," + Base64Encode(bytes)}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteLength", 12}}, {{"buffer", 0}, {"byteOffset", 12}, {"byteLength", 12}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "SCALAR"}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "SCALAR"}}}},
        {"animations", {{{"samplers", {sampler}}, {"channels", {{{"sampler", 0}}}}}}}};
    return asset.dump();
}

// Recorded keys are taken by one rule, the module's: only when exporting them gives the sampler.
// Hermite keys at the samples' times and values do not (they export as CUBICSPLINE), though each
// is among the samples, so the samples are read; and no import runs without the module's keys.
TEST(LinkedModule, RecordedKeysAreTakenWhenTheModuleExportsThemAsTheSampler) {
    Linked linked;
    GltfImportOptions options;
    options.moduleKeys = ModuleKeys(linked.modules, linked.host.Timers());
    const struct {
        uint8_t recordedType;
        uint8_t insertType;  // of the curve imported
        uint8_t keyType;
    } cases[] = {
        {kLinear, kConstant, kLinear},  // the record: its insert type
        {kHermite, kHermite, kLinear},  // the samples: linear keys, the default insert type
    };
    for (const auto& c : cases) {
        std::vector<KeyRecord> recorded;
        for (const auto& [frame, value] : {std::pair{0.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 2.0f}}) {
            KeyRecord key;
            key.frame = frame;
            key.value = value;
            key.type = c.recordedType;
            recorded.push_back(key);
        }
        const Curve curve = ImportGltf(LinearAssetRecording(recorded, kConstant), "a.gltf", std::nullopt, options);
        EXPECT_EQ(curve.insertType, c.insertType) << TypeName(c.recordedType);
        ASSERT_EQ(curve.keys.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(curve.keys[i].frame, recorded[i].frame);
            EXPECT_EQ(curve.keys[i].value, recorded[i].value);
            EXPECT_EQ(curve.keys[i].type, c.keyType) << TypeName(c.recordedType);
        }
    }
    options.moduleKeys = nullptr;
    EXPECT_THROW(ImportGltf(LinearAssetRecording({}, kLinear), "a.gltf", std::nullopt, options), std::invalid_argument);
}

}  // namespace
}  // namespace envhost
