// An SVG plot of sampled curves: each curve as a polyline, its keys marked by interpolation
// type (a legend names the markers and the curves), axes with labelled ticks at "nice" steps,
// and a title.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace envhost {

struct PlotPoint {
    float time = 0.0f;
    float value = 0.0f;
};

struct PlotKey {
    float frame = 0.0f;
    float value = 0.0f;
    uint8_t type = 0;
};

// One curve of a plot.
struct PlotCurve {
    std::string name;                // named in the legend when the plot has several curves
    std::vector<PlotPoint> samples;  // ascending times; values that are not finite break the line
    std::vector<PlotKey> keys;       // marked when inside the plotted range
};

struct PlotData {
    std::string title;
    std::vector<PlotCurve> curves;  // drawn in order, each in a colour of its own
};

struct PlotSize {
    int width = 800;
    int height = 480;
};

// Keys in view beyond this count, over all curves, are not marked one by one; the legend says
// so.
inline constexpr size_t kMaxMarkedKeys = 2000;

// Writes the SVG document. The legend names the curves when there are several, shows a marker
// for each key type in view, and says when a curve has no keys or the keys are too many to
// mark; its entries are laid out in rows that fit the width, and the plot area gives up the
// room they need. Text from outside (the title, the names) is escaped so that the document
// stays well-formed XML whatever its bytes: bytes that are not UTF-8 become U+FFFD.
void RenderSvg(const PlotData& data, PlotSize size, std::ostream& out);

// Tick positions for an axis over [low, high]: the multiples inside the range of a step of 1, 2
// or 5 times a power of ten, about `target` of them. `step` receives the step.
std::vector<double> NiceTicks(double low, double high, int target, double& step);

}  // namespace envhost
