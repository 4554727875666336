/*
 * Adds options to a command's CLI11 parser, bound by reference to variables that the caller owns,
 * and refuses a second use of standard input. The parser writes those variables during the parse,
 * so they must still exist then. The value checks attached here see the text before it is
 * converted, and UnmarkValues has to follow these calls to reach their options.
 */
#include "tools/envhost/CommandOptions.h"

#include <algorithm>

#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/CommandLine.h"

namespace envhost {

void AddRecordOption(CLI::App& command, std::optional<size_t>& record, const std::string& description) {
    command.add_option("--record", record, description)->type_name("N")->check(RecordNumber());
}

CLI::Option* AddOutputOption(CLI::App& command, std::string& output, const std::string& description) {
    return command.add_option("-o,--output", output, description);
}

// Each variable stays empty when its option is absent, so the defaults named in the descriptions
// are left to the command to apply.
void AddGltfTrackOptions(CLI::App& command, std::optional<double>& fps, std::optional<size_t>& animation,
                         std::optional<size_t>& channel, bool csvSeconds) {
    const std::string gltf = "glTF: frames per second (default: the asset's recorded rate, else 24)";
    command.add_option("--fps", fps, csvSeconds ? gltf + "; CSV: the rate of its seconds column" : gltf)
        ->type_name("F")
        ->check(FloatNumber());
    command.add_option("--animation", animation, "glTF: the animation to read (default 0)")
        ->type_name("N")
        ->check(IndexNumber());
    command.add_option("--channel", channel, "glTF: the animation's channel to read (default 0)")
        ->type_name("N")
        ->check(IndexNumber());
}

void AddProjectArgument(CLI::App& command, std::string& project) {
    command.add_option("PROJECT", project, "Project file (- for standard input)")->required()->type_name("FILE");
}

void AddCurveArgument(CLI::App& command, std::string& curve) {
    command.add_option("CURVE", curve, "Curve file (JSON; - for standard input), or a project file with --record")
        ->required()
        ->type_name("FILE");
}

void RequireStandardInputOnce(const std::vector<std::string>& inputs) {
    // Only the exact word "-" counts: for "-", "a.json", "-" the count is 2 and the call throws; 0
    // or 1 passes.
    const auto count = std::count(inputs.begin(), inputs.end(), std::string(kStandardStream));
    if (count > 1) {
        throw InputError("'-' is given " + std::to_string(count) +
                         " times: standard input is read once, so it can give one input; give '-' once");
    }
}

}  // namespace envhost
