// `plot`: curves as an SVG plot.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "curvelib/EnvelopeSource.h"
#include "curvelib/OutputFile.h"
#include "curvelib/SvgPlot.h"
#include "curvelib/ToolError.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"
#include "tools/envhost/commands/KeyRange.h"

namespace envhost {
namespace {

// The default title: the one curve's name, or the names of several.
std::string DefaultTitle(const std::vector<SourceEnvelope>& sources) {
    // Names at most three curves and counts the rest: five sources a to e give "a, b, c and 2
    // more", and three give "a, b, c" with nothing after it. No sources give an empty title.
    constexpr size_t kNamed = 3;
    std::string title;
    for (size_t i = 0; i < sources.size() && i < kNamed; ++i) title += (i == 0 ? "" : ", ") + sources[i].name;
    if (sources.size() > kNamed) title += " and " + std::to_string(sources.size() - kNamed) + " more";
    return title;
}

// The range of every source's keys together, or nothing when none has keys.
std::optional<std::pair<float, float>> KeysRange(const std::vector<SourceEnvelope>& sources) {
    // A source without finite key frames gives no range and is passed over, so it cannot pull the
    // result towards zero. The first range found seeds the pair and later ones only widen it: 0 to
    // 10 and 5 to 30 give 0 to 30.
    std::optional<std::pair<float, float>> keys;
    for (const SourceEnvelope& source : sources) {
        if (const auto range = KeyRange(*source.envelope)) {
            if (!keys) keys = range;
            keys->first = std::min(keys->first, range->first);
            keys->second = std::max(keys->second, range->second);
        }
    }
    return keys;
}

// Draws all the given curves over one shared time range. Run checks the numbers, opens the
// envelopes, settles the range from their keys together, evaluates each curve into a PlotData, and
// only then renders that as SVG.
class PlotCommand : public Command {
public:
    const char* Name() const override { return "plot"; }
    const char* Summary() const override {
        return "Plot curves as SVG: each curve, its keys by type, labelled axes and a legend";
    }

    void AddOptions(CLI::App& command) override {
        command
            .add_option("CURVE", curves,
                        "Curve files (JSON; - for standard input) and project files (every envelope in them)")
            ->required()
            ->type_name("FILE");
        AddOutputOption(command, output, "SVG file to write (- for standard output)")->required()->type_name("FILE");
        command.add_option("--from", from, "First time (default: a little before the first key)")
            ->type_name("NUMBER")
            ->check(FloatNumber());
        command.add_option("--to", to, "Last time (default: a little after the last key)")
            ->type_name("NUMBER")
            ->check(FloatNumber());
        // The parser only makes sure that this is an integer; the limits on samples, width and
        // height are checked in Run.
        command.add_option("--samples", samples, "Evenly spaced samples, besides the keys' frames (default 800)")
            ->type_name("COUNT");
        command.add_option("--width", width, "Width in pixels (default 800)")->type_name("COUNT");
        command.add_option("--height", height, "Height in pixels (default 480)")->type_name("COUNT");
        command.add_option("--title", title, "Title (default: the curve's name or file name)");
        AddRecordOption(command, record, "Plot only record N of each file, read as project files");
    }

    int Run(Session& session) override {
        // These checks come before OpenEnvelopes, so a bad argument ends the command without any
        // curve having been loaded. An InputError gives the bad-input exit code in main.
        RequireStandardInputOnce(curves);
        if (samples < 2 || samples > 1000000) throw InputError("--samples must be from 2 to 1000000");
        if (width < 200 || height < 150 || width > 20000 || height > 20000) {
            throw InputError("--width and --height must be from 200 by 150 to 20000 by 20000");
        }
        const std::vector<SourceEnvelope> sources =
            OpenEnvelopes(curves, record, session.Modules(), session.Host(), std::cerr);
        // One range for all curves, so that they line up on the same time axis; a curve whose keys
        // cover only part of it is still evaluated over the whole.
        const auto [first, last] = PlotRange(KeysRange(sources));
        PlotData plot;
        plot.title = title.empty() ? DefaultTitle(sources) : title;
        for (const SourceEnvelope& source : sources) {
            // The casts to float stay in range because PlotRange refuses limits beyond the largest
            // float, and samples is known to be positive from the check above.
            plot.curves.push_back(PlotEnvelope(*source.envelope, source.name, static_cast<float>(first),
                                               static_cast<float>(last), static_cast<size_t>(samples)));
        }
        // The curves are already evaluated here, so an error while evaluating comes before the
        // output is asked for. The callback only formats the finished plot.
        WriteOutput(output, [&](std::ostream& out) { RenderSvg(plot, {width, height}, out); });
        return kExitOk;
    }

private:
    // --from and --to, by default the keys' range and 5 % more, within the floats that the
    // times are.
    std::pair<double, double> PlotRange(const std::optional<std::pair<float, float>>& keys) const {
        // Without keys the range is 0 to 1, and the margin below makes it -0.05 to 1.05. The
        // arithmetic is in double because the distance between two floats can be larger than a
        // float holds.
        const double first = keys ? keys->first : 0.0;
        const double last = keys ? keys->second : 1.0;
        // Keys from 0 to 100 get a margin of 5 and a plot from -5 to 105. A single key at 10 has
        // no width to take 5 % of, so the fixed margin of 1 gives 9 to 11 and keeps the range from
        // being empty.
        const double margin = last > first ? (last - first) * 0.05 : 1.0;
        const double limit = std::numeric_limits<float>::max();
        // Only the default is clamped to the float range; a value given by the user is taken as it
        // is and left to the check below.
        const double low = from.value_or(std::max(first - margin, -limit));
        const double high = to.value_or(std::min(last + margin, limit));
        // The comparisons are negated so that a NaN, which fails every comparison, is refused as
        // well. An option given alone is checked against the other's default: with keys from 0 to
        // 100, --from 200 meets a default end of 105 and is an error.
        if (!(std::fabs(low) <= limit) || !(std::fabs(high) <= limit) || !(low < high)) {
            throw InputError("--from must be below --to, both within the range of a float");
        }
        return {low, high};
    }

    std::vector<std::string> curves;
    std::string output;
    // Optional, so that a given 0 is told apart from an option that was left out.
    std::optional<double> from, to;
    int samples = 800;
    int width = 800, height = 480;
    std::string title;
    std::optional<size_t> record;
};

}  // namespace

std::unique_ptr<Command> MakePlotCommand() { return std::make_unique<PlotCommand>(); }

}  // namespace envhost
