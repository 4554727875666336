/*
 * Turns a sampled curve and its keys into the text of one SVG document, returned as a string.
 * RenderSvg drives the work: LayOut fixes the ranges shown and collects the keys in view,
 * NiceTicks places the ticks, and the Write functions append elements to one string stream. Data
 * coordinates become pixels through Layout::X and Layout::Y. LayOut has to run first, because the
 * ticks, the scaling and the choice to mark keys all rest on its result. SVG paints later elements
 * over earlier ones, so the order of the Write calls is also the stacking order.
 */
#include "tools/envhost/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/envhost/Curve.h"

namespace envhost {
namespace {

struct Style {
    const char* name;
    const char* colour;
};

// Marker and WriteLegend both take their colour or name from here, so a type looks the same in the
// plot and in the legend. Codes outside the three cases share the grey default, which has no
// legend entry.
Style StyleOf(uint8_t type) {
    switch (type) {
        case kConstant: return {"constant", "#1f77b4"};
        case kLinear: return {"linear", "#2ca02c"};
        case kHermite: return {"hermite", "#d62728"};
        default: return {"other", "#7f7f7f"};
    }
}

// Coordinates are cut to hundredths of a pixel, which keeps the text short: 123.456 becomes
// 123.46. The result is bounded by the buffer, as snprintf truncates longer text.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// Makes text fit for XML element content and double-quoted attributes: a<b becomes a&lt;b. It must
// run once per text, since a second pass would escape the ampersands of the first.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters are not allowed in XML 1.0.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    // The cast in the test above keeps bytes from 0x80 up, such as those of UTF-8
                    // text, out of this branch; as a signed char they would be negative and count
                    // as control characters. A carriage return does end up here as a space.
                    out += ' ';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// A tick label with as many decimals as the step needs.
std::string TickLabel(double value, double step) {
    // A tick meant to be zero can carry a rounding remainder or a minus sign; snapping it gives
    // the label 0 rather than something like -0.0.
    if (std::fabs(value) < step * 1e-9) value = 0.0;
    char buffer[32];
    const double magnitude = std::max(std::fabs(value), step);
    if (magnitude >= 1e6 || step < 1e-4) {
        std::snprintf(buffer, sizeof buffer, "%g", value);
    } else {
        // The decimals follow from the step's power of ten: for 0.2 the logarithm is about -0.7,
        // its floor -1, so one decimal; for 20 the floor is 1 and the maximum gives none. The 1e-9
        // keeps a power of ten such as 0.001 from falling to the next lower integer through
        // rounding, which would add a needless digit.
        const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    }
    return buffer;
}

// One marker shape per type: a square, a triangle, a circle; a diamond for other codes.
std::string Marker(uint8_t type, double x, double y) {
    const Style style = StyleOf(type);
    const std::string fill = std::string(" fill=\"") + style.colour + "\" stroke=\"#000\" stroke-width=\"0.8\"";
    switch (type) {
        case kConstant:
            return "<rect x=\"" + Number(x - 4) + "\" y=\"" + Number(y - 4) + "\" width=\"8\" height=\"8\"" + fill +
                   "/>";
        case kLinear:
            return "<polygon points=\"" + Number(x) + "," + Number(y - 5) + " " + Number(x - 5) + "," + Number(y + 4) +
                   " " + Number(x + 5) + "," + Number(y + 4) + "\"" + fill + "/>";
        case kHermite: return "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"4.5\"" + fill + "/>";
        default:
            return "<polygon points=\"" + Number(x) + "," + Number(y - 5) + " " + Number(x + 5) + "," + Number(y) +
                   " " + Number(x) + "," + Number(y + 5) + " " + Number(x - 5) + "," + Number(y) + "\"" + fill + "/>";
    }
}

// The range to plot, widened when it is empty.
void Widen(double& low, double& high) {
    // Written as a negation so that NaN bounds are caught as well as the inverted infinities that
    // LayOut starts with, which remain when no finite sample was seen. Both give the range 0 to 1.
    if (!(low <= high)) {
        low = 0.0;
        high = 1.0;
    }
    // The test is relative to the size of the values and uses <= so that the range 0 to 0 also
    // passes. A single sample at 10 gives 9 to 11, one at 1000 gives 900 to 1100. Without this, X
    // and Y would divide by zero.
    if (high - low <= std::fabs(high) * 1e-12) {
        const double pad = std::max(1.0, std::fabs(high) * 0.1);
        low -= pad;
        high += pad;
    }
}

// Where the plot area lies in the picture, and the ranges of time and value it spans.
struct Layout {
    double width = 0, height = 0;                         // the picture
    // The bottom margin is the largest because it holds the tick labels, the axis name and the
    // legend, placed up to 70 pixels below the plot area. Changing those offsets means changing
    // this too.
    double left = 80, right = 24, top = 48, bottom = 92;  // the margins around the plot area
    double plotWidth = 0, plotHeight = 0;                 // the plot area
    double tLow = 0, tHigh = 0, vLow = 0, vHigh = 0;      // the ranges shown
    double X(double t) const { return left + (t - tLow) / (tHigh - tLow) * plotWidth; }
    // SVG's y grows downward, so the scale is flipped: vHigh lands on the top edge and vLow on the
    // bottom one.
    double Y(double v) const { return top + (vHigh - v) / (vHigh - vLow) * plotHeight; }
};

// An axis's ticks and the step between them.
struct Ticks {
    std::vector<double> at;
    double step = 0;
};

// The layout for the data: the time axis spans the finite samples; the value axis spans their
// finite values and those of the keys in view (given in `shown`), with a little room above
// and below.
Layout LayOut(const PlotData& data, PlotSize size, std::vector<const PlotKey*>& shown) {
    // With the default 800 by 480 picture, the margins leave a plot area of 696 by 340.
    Layout layout;
    layout.width = size.width;
    layout.height = size.height;
    layout.plotWidth = layout.width - layout.left - layout.right;
    layout.plotHeight = layout.height - layout.top - layout.bottom;

    double tLow = INFINITY, tHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (const PlotPoint& p : data.samples) {
        if (std::isfinite(p.time)) {
            tLow = std::min<double>(tLow, p.time);
            tHigh = std::max<double>(tHigh, p.time);
        }
        if (std::isfinite(p.value)) {
            vLow = std::min<double>(vLow, p.value);
            vHigh = std::max<double>(vHigh, p.value);
        }
    }
    // The time range must be final before the keys are filtered against it: with one sample at
    // frame 10, keys from 9 to 11 are then in view. A key with a NaN frame fails both comparisons
    // and is left out.
    Widen(tLow, tHigh);
    for (const PlotKey& key : data.keys) {
        // The pointers refer to elements of data.keys, so `shown` is valid only while that vector
        // is alive and unchanged.
        if (key.frame >= tLow && key.frame <= tHigh && std::isfinite(key.value)) shown.push_back(&key);
    }
    for (const PlotKey* key : shown) {
        vLow = std::min<double>(vLow, key->value);
        vHigh = std::max<double>(vHigh, key->value);
    }
    Widen(vLow, vHigh);
    // Five percent on each side keeps extremes off the frame: values from 0 to 1 are shown on an
    // axis from -0.05 to 1.05. Time gets no such room, so the curve runs from edge to edge.
    const double pad = (vHigh - vLow) * 0.05;
    layout.tLow = tLow;
    layout.tHigh = tHigh;
    layout.vLow = vLow - pad;
    layout.vHigh = vHigh + pad;
    return layout;
}

void WriteBackgroundAndTitle(std::ostringstream& svg, PlotSize size, const Layout& layout, const std::string& title) {
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size.width << "\" height=\"" << size.height
        << "\" viewBox=\"0 0 " << size.width << " " << size.height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << size.width << "\" height=\"" << size.height << "\" fill=\"#ffffff\"/>\n"
        << "<text x=\"" << Number(layout.width / 2)
        << "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">" << Escape(title) << "</text>\n";
}

void WriteGrid(std::ostringstream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
    svg << "<g id=\"grid\" stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
    for (double at : t.at) {
        svg << "<line x1=\"" << Number(l.X(at)) << "\" y1=\"" << Number(l.top) << "\" x2=\"" << Number(l.X(at))
            << "\" y2=\"" << Number(l.top + l.plotHeight) << "\"/>\n";
    }
    for (double at : v.at) {
        svg << "<line x1=\"" << Number(l.left) << "\" y1=\"" << Number(l.Y(at)) << "\" x2=\""
            << Number(l.left + l.plotWidth) << "\" y2=\"" << Number(l.Y(at)) << "\"/>\n";
    }
    svg << "</g>\n";
}

// The two axes with their tick marks.
void WriteAxes(std::ostringstream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
    const double bottom = l.top + l.plotHeight;
    svg << "<g id=\"axes\" stroke=\"#000\" stroke-width=\"1\">\n"
        << "<line x1=\"" << Number(l.left) << "\" y1=\"" << Number(bottom) << "\" x2=\"" << Number(l.left + l.plotWidth)
        << "\" y2=\"" << Number(bottom) << "\"/>\n"
        << "<line x1=\"" << Number(l.left) << "\" y1=\"" << Number(l.top) << "\" x2=\"" << Number(l.left) << "\" y2=\""
        << Number(bottom) << "\"/>\n";
    for (double at : t.at) {
        svg << "<line x1=\"" << Number(l.X(at)) << "\" y1=\"" << Number(bottom) << "\" x2=\"" << Number(l.X(at))
            << "\" y2=\"" << Number(bottom + 5) << "\"/>\n";
    }
    for (double at : v.at) {
        svg << "<line x1=\"" << Number(l.left - 5) << "\" y1=\"" << Number(l.Y(at)) << "\" x2=\"" << Number(l.left)
            << "\" y2=\"" << Number(l.Y(at)) << "\"/>\n";
    }
    svg << "</g>\n";
}

// The ticks' labels and the axes' names.
void WriteLabels(std::ostringstream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
    const double bottom = l.top + l.plotHeight;
    svg << "<g id=\"tick-labels\" fill=\"#000\">\n";
    for (double at : t.at) {
        svg << "<text x=\"" << Number(l.X(at)) << "\" y=\"" << Number(bottom + 19) << "\" text-anchor=\"middle\">"
            << TickLabel(at, t.step) << "</text>\n";
    }
    for (double at : v.at) {
        svg << "<text x=\"" << Number(l.left - 8) << "\" y=\"" << Number(l.Y(at) + 4) << "\" text-anchor=\"end\">"
            << TickLabel(at, v.step) << "</text>\n";
    }
    svg << "</g>\n"
        << "<text x=\"" << Number(l.left + l.plotWidth / 2) << "\" y=\"" << Number(bottom + 40)
        << "\" text-anchor=\"middle\">frame</text>\n"
        << "<text x=\"18\" y=\"" << Number(l.top + l.plotHeight / 2)
        << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " << Number(l.top + l.plotHeight / 2)
        << ")\">value</text>\n";
}

// The curve: one polyline per run of finite samples.
void WriteCurve(std::ostringstream& svg, const Layout& l, const std::vector<PlotPoint>& samples) {
    svg << "<g id=\"curve\" fill=\"none\" stroke=\"#333333\" stroke-width=\"2\" stroke-linejoin=\"round\">\n";
    std::string points;
    auto flush = [&] {
        // The check makes repeated flushes harmless: several broken samples in a row, or one at
        // the start or end, add no empty polyline.
        if (!points.empty()) svg << "<polyline points=\"" << points << "\"/>\n";
        points.clear();
    };
    for (const PlotPoint& p : samples) {
        if (!std::isfinite(p.value) || !std::isfinite(p.time)) {
            flush();
            continue;
        }
        if (!points.empty()) points += ' ';
        points += Number(l.X(p.time)) + "," + Number(l.Y(p.value));
    }
    flush();
    svg << "</g>\n";
}

void WriteKeys(std::ostringstream& svg, const Layout& l, const std::vector<const PlotKey*>& shown) {
    svg << "<g id=\"keys\">\n";
    for (const PlotKey* key : shown) svg << Marker(key->type, l.X(key->frame), l.Y(key->value)) << "\n";
    svg << "</g>\n";
}

// The legend, below the axis label: one entry per type, or a note when the keys in view are
// too many to mark.
void WriteLegend(std::ostringstream& svg, const Layout& l, size_t shownKeys, bool marked) {
    svg << "<g id=\"legend\">\n";
    double legendX = l.left;
    const double legendY = l.top + l.plotHeight + 66;
    if (!marked) {
        svg << "<text x=\"" << Number(legendX) << "\" y=\"" << Number(legendY + 4) << "\">" << shownKeys
            << " keys in view, too many to mark</text>\n";
    } else {
        // Lists the three named types whether or not the curve has keys of them, each entry 120
        // pixels right of the last.
        for (uint8_t type : {kConstant, kLinear, kHermite}) {
            svg << Marker(type, legendX + 6, legendY) << "\n"
                << "<text x=\"" << Number(legendX + 16) << "\" y=\"" << Number(legendY + 4) << "\">"
                << StyleOf(type).name << " key</text>\n";
            legendX += 120;
        }
    }
    svg << "</g>\n";
}

}  // namespace

// Divides the range by the target, then rounds that rough step up to 1, 2, 5 or 10 times its power
// of ten. For -0.05 to 1.05 and a target of 6 the rough step is 0.183, the power 0.1 and the
// residual 1.83, so the step is 0.2 and the ticks run from 0 to 1.
std::vector<double> NiceTicks(double low, double high, int target, double& step) {
    const double rough = (high - low) / std::max(target, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / power;
    step = (residual <= 1.0 ? 1.0 : residual <= 2.0 ? 2.0 : residual <= 5.0 ? 5.0 : 10.0) * power;
    std::vector<double> ticks;
    // The 1e-9 keeps ticks that lie on the ends of the range. For a high end of 0.3 and a step of
    // 0.1 the quotient comes out just below 3, and a bare floor would lose the last tick.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    // Whole multiples of the step; a degenerate range gives no more than a page of ticks.
    const double count = std::min(last - first, 1000.0);
    if (!(count >= 0.0)) return ticks;  // an empty or not-a-number range
    for (long long i = 0; i <= static_cast<long long>(count); ++i) {
        // Multiplying a whole number by the step, rather than adding the step repeatedly, keeps
        // rounding errors from building up along the axis.
        ticks.push_back((first + static_cast<double>(i)) * step);
    }
    return ticks;
}

std::string RenderSvg(const PlotData& data, PlotSize size) {
    std::vector<const PlotKey*> shown;
    const Layout layout = LayOut(data, size, shown);
    // Exactly kMaxMarkedKeys keys are still marked. Keys that are not marked still count towards
    // the value range, since LayOut has already included them.
    const bool marked = shown.size() <= kMaxMarkedKeys;
    Ticks t, v;
    t.at = NiceTicks(layout.tLow, layout.tHigh, 10, t.step);
    v.at = NiceTicks(layout.vLow, layout.vHigh, 6, v.step);

    std::ostringstream svg;
    WriteBackgroundAndTitle(svg, size, layout, data.title);
    WriteGrid(svg, layout, t, v);
    WriteAxes(svg, layout, t, v);
    WriteLabels(svg, layout, t, v);
    WriteCurve(svg, layout, data.samples);
    if (marked) WriteKeys(svg, layout, shown);
    WriteLegend(svg, layout, shown.size(), marked);
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace envhost
