// The format table: which format an export writes for --format and -o, and which one reads
// imported bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/Format.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

// Extensions are matched without regard to case and are taken from the last part of the path, so
// "dir.csv/out" has none. A given format wins unless the output's extension belongs to a format it
// does not write.
TEST(Format, ExportTakesTheGivenFormatElseTheOutputsExtension) {
    const struct {
        const char* given;
        const char* output;
        const char* chosen;  // the format's name, or the start of the refusal ("--...")
    } cases[] = {
        {"", "out.csv", "csv"},
        {"", "dir.v2/OUT.GLB", "glb"},
        {"", "curve.gltf", "gltf"},
        {"", "points.json", "bezier"},
        {"gltf", "asset.json", "gltf"},  // a .json file may hold a text asset
        {"bezier", "-", "bezier"},       // standard output has no extension
        {"csv", "samples.txt", "csv"},   // an extension of no format is no contradiction
        {"", "-", "--format is needed: '-' names no format"},
        {"", "dir.csv/out", "--format is needed"},
        {"glb", "out.gltf", "--format glb does not write the .gltf file 'out.gltf'"},
        {"csv", "points.json", "--format csv does not write the .json file"},
    };
    for (const auto& c : cases) {
        try {
            // A row that expects a refusal fails here if nothing is thrown, since a format's name
            // doesn't equal a text that starts with "--".
            EXPECT_STREQ(ExportFormat(c.given, c.output).Name(), c.chosen) << c.given << " " << c.output;
        } catch (const InputError& error) {
            // Without this check, a refusal in a row that names a format could pass if its message
            // happened to contain that name.
            EXPECT_EQ(std::string(c.chosen).rfind("--", 0), 0u) << "refused: " << error.what();
            EXPECT_THAT(error.what(), HasSubstr(c.chosen)) << c.given << " " << c.output;
        }
    }
}

// The bytes are asked first: the glTF magic gives glb, and an opening brace gives gltf, after
// white space or a byte order mark. The name counts when the bytes don't tell, and its last part
// alone: "x.gltf/y" has no extension. Text named "X.GLB" goes to gltf, as its bytes lack the
// magic.
TEST(Format, ImportedBytesAreGltfByTheirStartOrTheirNameElseAKeyCsv) {
    const struct {
        std::string bytes;
        const char* name;
        const char* format;
    } cases[] = {
        {"glTF\x02\x00\x00\x00", "-", "glb"},
        {" \r\n\t{\"asset\": {}}", "-", "gltf"},
        {"\xEF\xBB\xBF {\"asset\": {}}", "-", "gltf"},
        {"frame,value\n0,1\n", "-", "csv"},
        {"", "-", "csv"},
        {"[{}]", "-", "csv"},
        {"[{}]", "x.csv", "csv"},
        {"[]", "dir/x.gltf", "gltf"},
        {"frame,value\n0,1\n", "X.GLB", "gltf"},
        {"[]", "x.gltf/y", "csv"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ImportFormat(c.bytes, c.name).Name(), c.format) << c.bytes << c.name;
}

// Where two options are set, the row also pins which one the message names: csv takes keys or a
// step alone but blames the step when both come, while bezier blames the keys.
TEST(Format, EachExportRefusesTheOptionsItDoesNotTake) {
    FormatOptions keys, step, fps, keysAndStep, keysAndFps;
    keys.keys = keysAndStep.keys = keysAndFps.keys = true;
    step.step = keysAndStep.step = 1.0;
    fps.fps = keysAndFps.fps = 24.0;
    const struct {
        const char* format;
        // A reference, so the option sets above must outlive the table.
        const FormatOptions& options;
        const char* refusal;  // empty: taken
    } cases[] = {
        {"csv", keys, ""},
        {"csv", step, ""},
        {"csv", fps, ""},
        {"csv", keysAndStep, "--step belongs to"},
        {"csv", keysAndFps, "--fps belongs to"},
        {"gltf", fps, ""},
        {"glb", keys, "--keys belongs to"},
        {"gltf", step, "--step belongs to"},
        {"bezier", fps, "--fps belongs to"},
        {"bezier", keysAndStep, "--keys belongs to"},
    };
    for (const auto& c : cases) {
        const Format* format = FindFormat(c.format);
        ASSERT_NE(format, nullptr) << c.format;
        if (*c.refusal == '\0') {
            EXPECT_NO_THROW(format->CheckExportOptions(c.options)) << c.format;
        } else {
            try {
                format->CheckExportOptions(c.options);
                // Needed because a call that returns normally would otherwise let the row pass
                // without a check.
                ADD_FAILURE() << c.format << " took what it should refuse: " << c.refusal;
            } catch (const InputError& error) {
                EXPECT_THAT(error.what(), HasSubstr(c.refusal)) << c.format;
            }
        }
    }
}

}  // namespace
}  // namespace envhost
