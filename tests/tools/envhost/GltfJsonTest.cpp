// The glTF JSON reader's long strings (a data URI), which it takes out of the text before the
// parser reads it: they come back as they were, in their places, and a parse error after one
// is placed where it was in the text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/GltfJson.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

nlohmann::json Parse(std::string text) {
    std::vector<nlohmann::json*> path;
    nlohmann::json json = ParseGltfJson(text.data(), text.size(), "a.gltf", text.size() + (size_t{32} << 20), path);
    return json;
}

const std::string kLong(100000, 'A');

TEST(GltfJson, LongStringsComeBackInTheirPlaces) {
    // A long string in a member let go, one with an escape (kept in the text), one kept, and
    // short strings between them, keys and values.
    const std::string text = "{\"nodes\": [\"" + kLong + "B\"], \"asset\": {\"version\": \"2.0\", \"extras\": \"" +
                             kLong + "\\u0041\"},\n \"buffers\": [{\"uri\": \"" + kLong + "C\", \"name\": \"x\"}]}";
    const nlohmann::json json = Parse(text);
    EXPECT_FALSE(json.contains("nodes"));
    EXPECT_EQ(json["asset"]["version"], "2.0");
    EXPECT_EQ(json["asset"]["extras"], kLong + "A");
    EXPECT_EQ(json["buffers"][0]["uri"], kLong + "C");
    EXPECT_EQ(json["buffers"][0]["name"], "x");
}

TEST(GltfJson, AnErrorAfterALongStringIsPlacedWhereItWas) {
    const struct {
        std::string text;
        const char* where;
    } cases[] = {
        {"{\"buffers\": [{\"uri\": \"" + kLong + "\"} x", "a.gltf:1:100026:"},
        {"{\"buffers\": [\"" + kLong + "\", \"" + kLong + "\"]\n, x}", "a.gltf:2:3:"},
        {"{\"asset\": \"" + kLong, "a.gltf:1:100012:"},  // a string without its end is read as it is
    };
    for (const auto& c : cases) {
        try {
            Parse(c.text);
            ADD_FAILURE() << "parsed: " << c.where;
        } catch (const InputError& error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string(c.where) + " the asset's JSON does not parse")) << c.where;
        }
    }
}

}  // namespace
}  // namespace envhost
