// An SVG plot of a sampled curve: the curve as a polyline, its keys marked by interpolation
// type (a legend names the markers), axes with labelled ticks at "nice" steps, and a title.
#pragma once

#include <cstdint>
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

struct PlotData {
    std::string title;
    std::vector<PlotPoint> samples;  // ascending times; values that are not finite break the line
    std::vector<PlotKey> keys;       // marked when inside the plotted range
};

struct PlotSize {
    int width = 800;
    int height = 480;
};

// Keys beyond this count are not marked one by one; the legend says so.
inline constexpr size_t kMaxMarkedKeys = 2000;

// The SVG document.
std::string RenderSvg(const PlotData& data, PlotSize size = {});

// Tick positions for an axis over [low, high]: the multiples inside the range of a step of 1, 2
// or 5 times a power of ten, about `target` of them. `step` receives the step.
std::vector<double> NiceTicks(double low, double high, int target, double& step);

}  // namespace envhost
