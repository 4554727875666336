#include "curvelib/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "curvelib/Curve.h"
#include "curvelib/FloatText.h"

namespace envhost {
namespace {

struct Style {
    std::string name;
    const char* colour;
};

// A key type's marker: its name (TypeName) and colour; "other" for a code without interpolator.
Style StyleOf(uint8_t type) {
    const std::string_view name = interpolation_types::NameOf(type);
    switch (type) {
        case kConstant: return {std::string(name), "#1f77b4"};
        case kLinear: return {std::string(name), "#2ca02c"};
        case kHermite: return {std::string(name), "#d62728"};
        default: return {"other", "#7f7f7f"};
    }
}

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The length of the well-formed UTF-8 sequence at text[i] of a character that XML allows, or 0.
size_t Utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                       code != 0xFFFE && code != 0xFFFF;
    return valid ? length : 0;
}

// Text for an XML text node or attribute: markup characters as entities, control characters
// (which XML 1.0 does not allow) as spaces, and bytes that are not UTF-8 as U+FFFD.
std::string Escape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? ' ' : c;
        }
        ++i;
    }
    return out;
}

// The number of characters in UTF-8 text, for estimating its width.
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return count;
}

// A tick label with as many decimals as the step needs, in one notation along the axis: the
// exponent form for every label once the axis reaches a million or its step is tiny.
std::string TickLabel(double value, double step, const std::vector<double>& axis) {
    if (std::fabs(value) < step * 1e-9) value = 0.0;
    char buffer[32];
    double magnitude = step;
    for (double at : axis) magnitude = std::max(magnitude, std::fabs(at));
    if (magnitude >= 1e6 || step < 1e-4) {
        // The fewest mantissa digits that give the tick within a millionth of the step ("2e+05",
        // "1.2e+06"); 0 is "0" in any notation.
        if (value == 0.0) return "0";
        for (int digits = 0; digits <= 15; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
            if (std::fabs(std::strtod(buffer, nullptr) - value) <= step * 1e-6) break;
        }
    } else {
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
    if (!(low <= high)) {
        low = 0.0;
        high = 1.0;
    }
    if (high - low <= std::fabs(high) * 1e-12) {
        const double pad = std::max(1.0, std::fabs(high) * 0.1);
        low -= pad;
        high += pad;
    }
}

// The ranges a plot shows and the keys in view, which do not depend on the picture's size.
struct Ranges {
    double tLow = 0, tHigh = 0, vLow = 0, vHigh = 0;
    std::vector<const PlotKey*> shown;  // the keys in view, of every curve
};

// The time axis spans the finite samples; the value axis spans their finite values and those
// of the keys in view, with a little room above and below.
Ranges RangesOf(const PlotData& data) {
    double tLow = INFINITY, tHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (const PlotCurve& curve : data.curves) {
        for (const PlotPoint& p : curve.samples) {
            if (std::isfinite(p.time)) {
                tLow = std::min<double>(tLow, p.time);
                tHigh = std::max<double>(tHigh, p.time);
            }
            if (std::isfinite(p.value)) {
                vLow = std::min<double>(vLow, p.value);
                vHigh = std::max<double>(vHigh, p.value);
            }
        }
    }
    Widen(tLow, tHigh);
    Ranges ranges;
    for (const PlotCurve& curve : data.curves) {
        for (const PlotKey& key : curve.keys) {
            if (key.frame >= tLow && key.frame <= tHigh && std::isfinite(key.value)) ranges.shown.push_back(&key);
        }
    }
    for (const PlotKey* key : ranges.shown) {
        vLow = std::min<double>(vLow, key->value);
        vHigh = std::max<double>(vHigh, key->value);
    }
    Widen(vLow, vHigh);
    const double pad = (vHigh - vLow) * 0.05;
    ranges.tLow = tLow;
    ranges.tHigh = tHigh;
    ranges.vLow = vLow - pad;
    ranges.vHigh = vHigh + pad;
    return ranges;
}

// One entry of the legend: a curve's line and name, a key type's marker and name, or a note.
struct LegendEntry {
    enum class Kind { kCurve, kKey, kNote } kind = Kind::kNote;
    std::string text;
    size_t curve = 0;  // kCurve: which curve
    uint8_t type = 0;  // kKey: which type
    double width = 0;  // what it takes in a row, gap included
    double x = 0;      // where it is placed
    size_t row = 0;
};

// The legend's rows start this far below the plot area, one row below another.
constexpr double kLegendOffset = 66;
constexpr double kLegendRow = 18;
// The bottom margin for a legend of one row.
constexpr double kBottomMargin = 92;
// What one character of 12-pixel text is taken to need, for laying out the legend.
constexpr double kCharacterWidth = 7;
// The plot area keeps at least this height; a legend that needs more makes the picture taller.
constexpr double kMinPlotHeight = 40;
// Names in the legend longer than this keep their end.
constexpr size_t kMaxLegendName = 48;

// The line colours: the first curve's, then one per further curve, in turn; none of them is a
// key marker's colour.
const char* LineColour(size_t curve) {
    static const char* const colours[] = {"#333333", "#9467bd", "#ff7f0e", "#17becf", "#8c564b", "#e377c2", "#bcbd22"};
    return colours[curve % (sizeof colours / sizeof colours[0])];
}

// The name, or its end after an ellipsis when it is longer than `most` characters: the end is
// where a file's name is.
std::string LegendName(const std::string& name, size_t most = kMaxLegendName) {
    if (Characters(name) <= most) return name;
    size_t from = name.size();
    for (size_t kept = 0; from > 0 && kept + 1 < most;) {
        --from;
        if ((static_cast<unsigned char>(name[from]) & 0xC0u) != 0x80u) ++kept;
    }
    return "\xE2\x80\xA6" + name.substr(from);
}

std::vector<LegendEntry> LegendEntries(const PlotData& data, const Ranges& ranges, bool marked) {
    std::vector<LegendEntry> entries;
    const auto add = [&](LegendEntry::Kind kind, std::string text, double indent, double least) {
        LegendEntry entry;
        entry.kind = kind;
        entry.width = std::max(least, indent + static_cast<double>(Characters(text)) * kCharacterWidth + 14);
        entry.text = std::move(text);
        entries.push_back(entry);
        return &entries.back();
    };
    if (data.curves.size() > 1) {
        for (size_t i = 0; i < data.curves.size(); ++i)
            add(LegendEntry::Kind::kCurve, LegendName(data.curves[i].name), 26, 120)->curve = i;
    }
    if (!marked) {
        add(LegendEntry::Kind::kNote, std::to_string(ranges.shown.size()) + " keys in view, too many to mark", 0, 0);
    } else {
        bool present[4] = {false, false, false, false};
        for (const PlotKey* key : ranges.shown) present[std::min<uint8_t>(key->type, 3)] = true;
        for (uint8_t type = 0; type < 4; ++type) {
            if (present[type]) add(LegendEntry::Kind::kKey, StyleOf(type).name + " key", 16, 120)->type = type;
        }
    }
    size_t keys = 0;
    for (const PlotCurve& curve : data.curves) {
        keys += curve.keys.size();
        if (!curve.keys.empty()) continue;
        std::string note = "no keys: the envelope answers its stored float";
        for (const PlotPoint& p : curve.samples) {
            if (std::isfinite(p.value)) {
                note += " " + FormatFloat(p.value);
                break;
            }
        }
        if (data.curves.size() > 1) note.insert(0, LegendName(curve.name) + ": ");
        add(LegendEntry::Kind::kNote, note, 0, 0);
    }
    if (keys > 0 && ranges.shown.empty()) add(LegendEntry::Kind::kNote, "no keys in view", 0, 0);
    return entries;
}

// Breaks each note wider than `room` into notes of whole words that fit (a word wider than the
// room stands alone).
void WrapNotes(std::vector<LegendEntry>& entries, double room) {
    std::vector<LegendEntry> wrapped;
    for (LegendEntry& entry : entries) {
        if (entry.kind != LegendEntry::Kind::kNote || entry.width <= room) {
            wrapped.push_back(std::move(entry));
            continue;
        }
        const auto widthOf = [](const std::string& text) {
            return static_cast<double>(Characters(text)) * kCharacterWidth + 16;
        };
        std::string line;
        size_t at = 0;
        while (at < entry.text.size()) {
            size_t end = entry.text.find(' ', at);
            if (end == std::string::npos) end = entry.text.size();
            const std::string word = entry.text.substr(at, end - at);
            std::string longer = line;
            if (!longer.empty()) longer += ' ';
            longer += word;
            if (!line.empty() && widthOf(longer) > room) {
                wrapped.push_back({LegendEntry::Kind::kNote, line, 0, 0, widthOf(line), 0, 0});
                line = word;
            } else {
                line = longer;
            }
            at = end + 1;
        }
        if (!line.empty()) wrapped.push_back({LegendEntry::Kind::kNote, line, 0, 0, widthOf(line), 0, 0});
    }
    entries = std::move(wrapped);
}

// Shortens each curve's name whose entry is wider than `room` until it fits.
void FitNames(std::vector<LegendEntry>& entries, double room) {
    constexpr double kIndent = 26 + 14;  // the line before the name and the gap after it
    constexpr size_t kLeast = 8;
    const auto fitting = static_cast<size_t>(std::max(0.0, (room - kIndent) / kCharacterWidth));
    for (LegendEntry& entry : entries) {
        if (entry.kind != LegendEntry::Kind::kCurve || entry.width <= room) continue;
        entry.text = LegendName(entry.text, std::max(kLeast, fitting));
        entry.width = std::max(room, kIndent + static_cast<double>(Characters(entry.text)) * kCharacterWidth);
    }
}

// Places the entries in rows, a new row whenever the next entry would pass the right edge:
// below the plot area when each entry fits beside it, else from near the picture's edges.
// Answers the number of rows.
size_t PlaceLegend(std::vector<LegendEntry>& entries, double width, double left, double right) {
    double widest = 0;
    for (const LegendEntry& entry : entries) widest = std::max(widest, entry.width);
    const bool besidePlot = widest <= width - left - right;
    const double start = besidePlot ? left : 8;
    const double end = besidePlot ? width - right : width - 8;
    WrapNotes(entries, end - start);
    FitNames(entries, end - start);
    double x = start;
    size_t row = 0;
    for (LegendEntry& entry : entries) {
        if (x > start && x + entry.width > end) {
            x = start;
            ++row;
        }
        entry.x = x;
        entry.row = row;
        x += entry.width;
    }
    return entries.empty() ? 1 : row + 1;
}

// Where the plot area lies in the picture, and the ranges of time and value it spans.
struct Layout {
    double width = 0, height = 0;                         // the picture
    double left = 80, right = 24, top = 48, bottom = 92;  // the margins around the plot area
    double plotWidth = 0, plotHeight = 0;                 // the plot area
    double tLow = 0, tHigh = 0, vLow = 0, vHigh = 0;      // the ranges shown
    double X(double t) const { return left + (t - tLow) / (tHigh - tLow) * plotWidth; }
    double Y(double v) const { return top + (vHigh - v) / (vHigh - vLow) * plotHeight; }
};

Layout LayOut(const Ranges& ranges, PlotSize size, size_t legendRows) {
    Layout layout;
    layout.width = size.width;
    layout.bottom = kBottomMargin + kLegendRow * static_cast<double>(legendRows - 1);
    // Further rows of the legend take the plot area's room down to a least height (or to what
    // a one-row legend leaves, when that is less); beyond it the picture grows.
    const double oneRowPlot = size.height - layout.top - kBottomMargin;
    const double least = std::min(kMinPlotHeight, oneRowPlot);
    layout.height = std::max<double>(size.height, layout.top + least + layout.bottom);
    layout.plotWidth = layout.width - layout.left - layout.right;
    layout.plotHeight = layout.height - layout.top - layout.bottom;
    layout.tLow = ranges.tLow;
    layout.tHigh = ranges.tHigh;
    layout.vLow = ranges.vLow;
    layout.vHigh = ranges.vHigh;
    return layout;
}

// An axis's ticks and the step between them.
struct Ticks {
    std::vector<double> at;
    double step = 0;
};

void WriteBackgroundAndTitle(std::ostream& svg, const Layout& layout, const std::string& title) {
    const auto width = static_cast<long>(layout.width);
    const auto height = static_cast<long>(layout.height);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\"#ffffff\"/>\n"
        << "<text x=\"" << Number(layout.width / 2)
        << "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">" << Escape(title) << "</text>\n";
}

void WriteGrid(std::ostream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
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
void WriteAxes(std::ostream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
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
void WriteLabels(std::ostream& svg, const Layout& l, const Ticks& t, const Ticks& v) {
    const double bottom = l.top + l.plotHeight;
    svg << "<g id=\"tick-labels\" fill=\"#000\">\n";
    for (double at : t.at) {
        svg << "<text x=\"" << Number(l.X(at)) << "\" y=\"" << Number(bottom + 19) << "\" text-anchor=\"middle\">"
            << TickLabel(at, t.step, t.at) << "</text>\n";
    }
    for (double at : v.at) {
        svg << "<text x=\"" << Number(l.left - 8) << "\" y=\"" << Number(l.Y(at) + 4) << "\" text-anchor=\"end\">"
            << TickLabel(at, v.step, v.at) << "</text>\n";
    }
    svg << "</g>\n"
        << "<text x=\"" << Number(l.left + l.plotWidth / 2) << "\" y=\"" << Number(bottom + 40)
        << "\" text-anchor=\"middle\">frame</text>\n"
        << "<text x=\"18\" y=\"" << Number(l.top + l.plotHeight / 2)
        << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " << Number(l.top + l.plotHeight / 2)
        << ")\">value</text>\n";
}

// The curves: one polyline per run of finite samples; curves after the first carry their own
// colour.
void WriteCurves(std::ostream& svg, const Layout& l, const std::vector<PlotCurve>& curves) {
    svg << "<g id=\"curve\" fill=\"none\" stroke=\"" << LineColour(0)
        << "\" stroke-width=\"2\" stroke-linejoin=\"round\">\n";
    for (size_t i = 0; i < curves.size(); ++i) {
        const std::string stroke = i == 0 ? std::string() : std::string(" stroke=\"") + LineColour(i) + "\"";
        std::string points;
        auto flush = [&] {
            if (!points.empty()) svg << "<polyline" << stroke << " points=\"" << points << "\"/>\n";
            points.clear();
        };
        for (const PlotPoint& p : curves[i].samples) {
            if (!std::isfinite(p.value) || !std::isfinite(p.time)) {
                flush();
                continue;
            }
            if (!points.empty()) points += ' ';
            points += Number(l.X(p.time)) + "," + Number(l.Y(p.value));
        }
        flush();
    }
    svg << "</g>\n";
}

void WriteKeys(std::ostream& svg, const Layout& l, const std::vector<const PlotKey*>& shown) {
    svg << "<g id=\"keys\">\n";
    for (const PlotKey* key : shown) svg << Marker(key->type, l.X(key->frame), l.Y(key->value)) << "\n";
    svg << "</g>\n";
}

// The legend, below the axis label, in the rows PlaceLegend gave its entries.
void WriteLegend(std::ostream& svg, const Layout& l, const std::vector<LegendEntry>& entries) {
    svg << "<g id=\"legend\">\n";
    for (const LegendEntry& entry : entries) {
        const double x = entry.x;
        const double y = l.top + l.plotHeight + kLegendOffset + kLegendRow * static_cast<double>(entry.row);
        switch (entry.kind) {
            case LegendEntry::Kind::kCurve:
                svg << "<line x1=\"" << Number(x) << "\" y1=\"" << Number(y) << "\" x2=\"" << Number(x + 20)
                    << "\" y2=\"" << Number(y) << "\" stroke=\"" << LineColour(entry.curve)
                    << "\" stroke-width=\"2\"/>\n"
                    << "<text x=\"" << Number(x + 26) << "\" y=\"" << Number(y + 4) << "\">" << Escape(entry.text)
                    << "</text>\n";
                break;
            case LegendEntry::Kind::kKey:
                svg << Marker(entry.type, x + 6, y) << "\n"
                    << "<text x=\"" << Number(x + 16) << "\" y=\"" << Number(y + 4) << "\">" << Escape(entry.text)
                    << "</text>\n";
                break;
            case LegendEntry::Kind::kNote:
                svg << "<text x=\"" << Number(x) << "\" y=\"" << Number(y + 4) << "\">" << Escape(entry.text)
                    << "</text>\n";
                break;
        }
    }
    svg << "</g>\n";
}

}  // namespace

std::vector<double> NiceTicks(double low, double high, int target, double& step) {
    const double rough = (high - low) / std::max(target, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / power;
    step = (residual <= 1.0 ? 1.0 : residual <= 2.0 ? 2.0 : residual <= 5.0 ? 5.0 : 10.0) * power;
    std::vector<double> ticks;
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    // Whole multiples of the step; a degenerate range gives no more than a page of ticks.
    const double count = std::min(last - first, 1000.0);
    if (!(count >= 0.0)) return ticks;  // an empty or not-a-number range
    for (long long i = 0; i <= static_cast<long long>(count); ++i) {
        ticks.push_back((first + static_cast<double>(i)) * step);
    }
    return ticks;
}

void RenderSvg(const PlotData& data, PlotSize size, std::ostream& out) {
    const Ranges ranges = RangesOf(data);
    const bool marked = ranges.shown.size() <= kMaxMarkedKeys;
    std::vector<LegendEntry> legend = LegendEntries(data, ranges, marked);
    const Layout placeholder;
    const size_t rows = PlaceLegend(legend, size.width, placeholder.left, placeholder.right);
    const Layout layout = LayOut(ranges, size, rows);
    // About one tick label per 60 pixels of time and 40 of value, 10 and 6 at most.
    const int timeTicks = std::clamp(static_cast<int>(layout.plotWidth / 60), 2, 10);
    const int valueTicks = std::clamp(static_cast<int>(layout.plotHeight / 40), 2, 6);
    Ticks t, v;
    t.at = NiceTicks(layout.tLow, layout.tHigh, timeTicks, t.step);
    v.at = NiceTicks(layout.vLow, layout.vHigh, valueTicks, v.step);

    WriteBackgroundAndTitle(out, layout, data.title);
    WriteGrid(out, layout, t, v);
    WriteAxes(out, layout, t, v);
    WriteLabels(out, layout, t, v);
    WriteCurves(out, layout, data.curves);
    if (marked) WriteKeys(out, layout, ranges.shown);
    WriteLegend(out, layout, legend);
    out << "</svg>\n";
}

}  // namespace envhost
