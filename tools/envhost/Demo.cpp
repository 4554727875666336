#include "tools/envhost/Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/Platform.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/SvgPlot.h"
#include "curvelib/ToolError.h"
#include "host/ProjectFile.h"

namespace envhost {
namespace {

void Heading(std::ostream& out, const std::string& title) { out << "\n== " << title << " ==\n"; }

std::string Cell(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void PrintKeys(Kel_EnvelopeChannel& envelope, std::ostream& out) {
    out << "  " << Cell("key", 5) << Cell("frame", 8) << Cell("value", 8) << Cell("type", 10)
        << "tension bias continuity\n";
    for (int i = 0; i < envelope.GetKeyCount(); ++i) {
        const uint8_t type = envelope.GetKeyType(i);
        out << "  " << Cell(std::to_string(i), 5) << Cell(FormatFloat(envelope.GetKeyFrame(i)), 8)
            << Cell(FormatFloat(envelope.GetKeyValue(i)), 8)
            << (type == kHermite ? Cell(TypeName(type), 10) : TypeName(type));
        if (type == kHermite) {
            out << Cell(FormatFloat(envelope.GetKeyParameter(i, 0)), 8)
                << Cell(FormatFloat(envelope.GetKeyParameter(i, 1)), 5) << FormatFloat(envelope.GetKeyParameter(i, 2));
        }
        out << "\n";
    }
}

// One line of values at the times, read with the time on "Value".
void PrintRow(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, std::ostream& out) {
    TimeSource source(envelope);
    std::string time = "  time  ", value = "  value ";
    for (float t : times) {
        const std::string v = FormatFloat(source.ValueAt(t));
        const size_t width = std::max<size_t>(v.size() + 1, 6);
        time += Cell(FormatFloat(t), width);
        value += Cell(v, width);
    }
    out << time << "\n" << value << "\n";
}

// The curve of the demo's first steps, and the envelope built from it.
struct Example {
    Curve curve;
    EnvelopePtr envelope;
};

// Builds the example curve, or the one named in the options, into a new envelope, and prints
// its keys.
Example BuildExample(const DemoOptions& options, const ModuleRegistry& modules, ToolHost& host, std::ostream& out) {
    const std::string source = options.curvePath.value_or("examples/demo-curve.json (built into envhost)");
    Example example{
        options.curvePath ? ReadCurveFile(*options.curvePath) : ParseCurve(kDemoCurveText, "examples/demo-curve.json"),
        modules.CreateEnvelope()};
    BuildEnvelope(example.curve, *example.envelope, host.Timers());

    Heading(out, "The curve: " + source);
    out << "Built through AddKey, SetKeyType, SetKeyValue and SetKeyParameter; insert type "
        << TypeName(example.envelope->GetInsertType())
        << (example.curve.timer ? ", timer \"" + *example.curve.timer + "\"" : std::string()) << ".\n";
    PrintKeys(*example.envelope, out);
    return example;
}

// The times of the demo's tables: steps of a "nice" size from one step before the first key to
// one step after the last.
std::vector<float> TableTimes(Kel_EnvelopeChannel& envelope) {
    float first = 0.0f, last = 0.0f;
    if (envelope.GetKeyCount() > 0) {
        first = envelope.GetKeyFrame(0);
        last = envelope.GetKeyFrame(envelope.GetKeyCount() - 1);
    }
    double step = 1.0;
    NiceTicks(first, last > first ? last : first + 1.0f, 20, step);
    return SampleTimes(first - step, last + step, step);
}

// The envelope's value at each time, read with the time on "Value".
void PrintValues(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, std::ostream& out) {
    Heading(out, "Its values (GetFloat, the time on \"Value\")");
    TimeSource time(envelope);
    out << "  " << Cell("time", 10) << "value\n";
    for (float t : times) out << "  " << Cell(FormatFloat(t), 10) << FormatFloat(time.ValueAt(t)) << "\n";
}

// Writes the plot of the envelope over the tables' times into the folder.
void WritePlot(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, const std::string& folder,
               std::ostream& out) {
    const std::string plotPath = folder + "/demo-plot.svg";
    const PlotData plot{"Envelope demo curve", {PlotEnvelope(envelope, "", times.front(), times.back(), 800)}};
    WriteOutput(plotPath, [&](std::ostream& svg) { RenderSvg(plot, {}, svg); });
    out << "wrote " << plotPath << " (" << plot.curves[0].samples.size() << " samples, " << plot.curves[0].keys.size()
        << " keys marked by type)\n";
}

// The envelope saved and loaded back into a new one, and that one deep-copied into a third.
struct Copies {
    EnvelopePtr loaded;
    EnvelopePtr copy;
};

// Saves the curve into a project file in the folder, loads it back, deep-copies the loaded
// envelope and writes it as a curve file beside the project.
Copies SaveLoadAndCopy(const Curve& curve, const std::string& folder, const ModuleRegistry& modules, ToolHost& host,
                       std::ostream& out) {
    const std::string projectPath = folder + "/demo-project.tov";
    SaveProject({curve}, projectPath, modules, host);
    const ProjectFile project = ReadProjectInput(projectPath);
    out << "wrote " << projectPath << ": one envelope record with the blocks";
    for (const TovFileBlock& block : project.Records().at(0).blocks)
        out << " " << block.tag << "(" << block.data.size() << ")";
    out << "\n";

    LoadedEnvelope loaded = LoadEnvelopeRecord(project, 0, modules);
    if (!loaded.loaded) throw Failure("the envelope saved by the demo did not load back");
    Copies copies{std::move(loaded.envelope), modules.CreateEnvelope()};
    copies.copy->DeepCopy(copies.loaded.get());
    const std::string curvePath = folder + "/loaded-curve.json";
    WriteOutput(curvePath, FormatCurve(ReadEnvelope(*copies.loaded, host.Timers())));
    out << "wrote " << curvePath << " (the loaded envelope as a curve file, as 'envhost show' prints it)\n";
    return copies;
}

// Prints the three envelopes side by side at every other table time and compares them bit for
// bit at the dense times. Answers whether they agree; `before` receives the original's values
// at the dense times.
bool CompareThree(Kel_EnvelopeChannel& original, const Copies& copies, const std::vector<float>& times,
                  const std::vector<float>& dense, std::vector<float>& before, std::ostream& out) {
    Heading(out, "Saved, loaded into a new envelope, deep-copied into a third");
    size_t disagreements = 0;
    {
        TimeSource a(original), b(*copies.loaded), c(*copies.copy);
        out << "  " << Cell("time", 10) << Cell("original", 12) << Cell("loaded", 12) << "copy\n";
        for (size_t i = 0; i < times.size(); i += 2) {
            const float t = times[i];
            out << "  " << Cell(FormatFloat(t), 10) << Cell(FormatFloat(a.ValueAt(t)), 12)
                << Cell(FormatFloat(b.ValueAt(t)), 12) << FormatFloat(c.ValueAt(t)) << "\n";
        }
        for (float t : dense) {
            const float va = a.ValueAt(t), vb = b.ValueAt(t), vc = c.ValueAt(t);
            before.push_back(va);
            if (!SameBits(va, vb) || !SameBits(va, vc)) ++disagreements;
        }
    }
    if (disagreements != 0) {
        out << "the three envelopes DISAGREE at " << disagreements << " of " << dense.size() << " times\n";
        return false;
    }
    out << "all three agree bit for bit at all " << dense.size() << " times from " << FormatFloat(dense.front())
        << " to " << FormatFloat(dense.back()) << "\n";
    return true;
}

// Edits the copy and shows that the original keeps its values at the dense times (`before`).
// Answers whether it does.
bool ShowTheCopyIsItsOwn(Kel_EnvelopeChannel& original, Kel_EnvelopeChannel& copy, const std::vector<float>& times,
                         const std::vector<float>& dense, const std::vector<float>& before, std::ostream& out) {
    Heading(out, "The copy is its own: change it, the original stays");
    const int middle = copy.GetKeyCount() / 2;
    if (copy.GetKeyCount() >= 2) {
        copy.SetKeyValue(middle, copy.GetKeyValue(middle) + 10.0f);
        copy.DelKey(copy.GetKeyCount() - 1);
        out << "copy: key " << middle << " raised by 10, the last key deleted; the copy now has " << copy.GetKeyCount()
            << " keys, the original " << original.GetKeyCount() << "\n";
    }
    size_t changedCopy = 0, changedOriginal = 0;
    {
        TimeSource a(original), c(copy);
        out << "  " << Cell("time", 10) << Cell("original", 12) << "copy\n";
        for (size_t i = 0; i < times.size(); i += 2) {
            out << "  " << Cell(FormatFloat(times[i]), 10) << Cell(FormatFloat(a.ValueAt(times[i])), 12)
                << FormatFloat(c.ValueAt(times[i])) << "\n";
        }
        for (size_t i = 0; i < dense.size(); ++i) {
            if (!SameBits(a.ValueAt(dense[i]), before[i])) ++changedOriginal;
            if (!SameBits(c.ValueAt(dense[i]), before[i])) ++changedCopy;
        }
    }
    out << "the copy differs from before at " << changedCopy << " of " << dense.size() << " times; the original at "
        << changedOriginal << "\n";
    return changedOriginal == 0;
}

// The example curve: its keys and values, its plot and project file, loaded back and copied,
// the three compared, and the copy edited apart from the original.
int ExampleCurve(const DemoOptions& options, const ModuleRegistry& modules, ToolHost& host, std::ostream& out) {
    const Example example = BuildExample(options, modules, host, out);
    Kel_EnvelopeChannel& original = *example.envelope;
    const std::vector<float> times = TableTimes(original);
    PrintValues(original, times, out);

    Heading(out, "Plot and project file");
    platform::MakeFolder(options.outputFolder);
    WritePlot(original, times, options.outputFolder, out);
    const Copies copies = SaveLoadAndCopy(example.curve, options.outputFolder, modules, host, out);

    const std::vector<float> dense = PlotTimes(KeyFrames(original), times.front(), times.back(), 4001, kMaxMarkedKeys);
    std::vector<float> before;  // the original's values, kept to show that it stays unchanged
    if (!CompareThree(original, copies, times, dense, before, out)) return kExitFailure;
    return ShowTheCopyIsItsOwn(original, *copies.copy, times, dense, before, out) ? kExitOk : kExitFailure;
}

// A curve built key by key: its time read from a float channel and from a named timer, then edited.
void KeyByKey(const ModuleRegistry& modules, ToolHost& host, std::ostream& out) {
    Heading(out, "A curve built key by key: AddKey, SetKeyValue, SetKeyType");
    EnvelopePtr envelope = modules.CreateEnvelope();
    const struct {
        float frame, value;
        uint8_t type;
    } keys[] = {{0, 1, kConstant}, {10, 1, kLinear}, {20, 5, kHermite}, {30, 2, kHermite}, {40, 4, kHermite}};
    for (const auto& key : keys) {
        const int index = envelope->AddKey(key.frame);
        envelope->SetKeyValue(index, key.value);
        envelope->SetKeyType(index, key.type);
    }
    out << "segments: constant from 0 to 10, linear from 10 to 20, Hermite from 20 to 40\n";
    PrintKeys(*envelope, out);
    const std::vector<float> row = SampleTimes(0, 40, 5);

    out << "\nThe time from a float channel connected to \"Value\":\n";
    std::vector<float> fromChannel;
    {
        TimeSource source(*envelope);
        out << "  " << Cell("time", 8) << "value\n";
        for (float t : row) {
            fromChannel.push_back(source.ValueAt(t));
            out << "  " << Cell(FormatFloat(t), 8) << FormatFloat(fromChannel.back()) << "\n";
        }
    }
    out << "\nDisconnected; the time from the timer \"demo-clock\" of the timer service:\n";
    StandaloneUniqueTimers& timers = host.Timers();
    const int clock = timers.CreateTimer("demo-clock");
    envelope->SetTimerID(clock);
    bool same = true;
    out << "  " << Cell("timer", 8) << "value\n";
    for (size_t i = 0; i < row.size(); ++i) {
        timers.SetTimerValue(clock, row[i]);
        const float value = envelope->GetFloat();
        same = same && SameBits(value, fromChannel[i]);
        out << "  " << Cell(FormatFloat(row[i]), 8) << FormatFloat(value) << "\n";
    }
    out << (same ? "the same values as with the float channel\n"
                 : "the values DIFFER from those with the float channel\n");

    Heading(out, "Editing, the curve after each edit");
    struct Edit {
        std::string what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"move key 2 from frame 20 to 22 (SetKeyFrame)", [&] { envelope->SetKeyFrame(2, 22.0f); }},
        {"revalue key 1 to 3 (SetKeyValue)", [&] { envelope->SetKeyValue(1, 3.0f); }},
        {"retype key 3 to linear (SetKeyType)", [&] { envelope->SetKeyType(3, kLinear); }},
        {"delete key 0 (DelKey)", [&] { envelope->DelKey(0); }},
        {"set the timer to 35 and key the value 6 there (SetFloat)",
         [&] {
             timers.SetTimerValue(clock, 35.0f);
             envelope->SetFloat(6.0f);
         }},
    };
    for (const Edit& edit : edits) {
        edit.apply();
        out << "\n" << edit.what << ":\n";
        PrintKeys(*envelope, out);
        PrintRow(*envelope, row, out);
    }
}

}  // namespace

int RunDemo(const DemoOptions& options, const ModuleRegistry& modules, ToolHost& host, std::ostream& out) {
    const ModuleInfo& module = modules.EnvelopeModule();
    Heading(out, "The module");
    out << "loaded " << module.file << " from " << modules.Folder() << "; its record (GetType):\n"
        << DescribeRecord(module.record);
    const int result = ExampleCurve(options, modules, host, out);
    if (result != kExitOk) return result;
    KeyByKey(modules, host, out);
    out << "\nThe plot and the project file are in " << options.outputFolder << "/.\n";
    return kExitOk;
}

}  // namespace envhost
