#include "curvelib/interchange/KeysCsv.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

constexpr std::array<const char*, 8> kColumns = {
    "frame", "value", "type", "tension", "bias", "continuity", "leaving_tangent", "arriving_tangent"};
constexpr size_t kRequiredColumns = 6;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Cells(std::string_view line) {
    std::vector<std::string_view> cells;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        cells.push_back(
            Trimmed(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) return cells;
        start = comma + 1;
    }
}

// A cell as text fit for a message: quoted, and cut when it is long.
std::string Shown(std::string_view cell) {
    constexpr size_t kLongest = 40;
    std::string text(cell.substr(0, kLongest));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
    }
    return "'" + text + (cell.size() > kLongest ? "...'" : "'");
}

class RowReader {
public:
    RowReader(const std::string& source, size_t line) : where(source + ":" + std::to_string(line) + ": ") {}

    [[noreturn]] void Fail(const std::string& reason) const { throw InputError(where + reason); }

    float Finite(std::string_view cell, size_t column) const {
        const std::optional<float> value = ParseFloat(cell);
        if (!value || !std::isfinite(*value)) {
            Fail(std::string(kColumns[column]) + " " + Shown(cell) +
                 " is not a finite number within the range of a float");
        }
        return *value;
    }

private:
    std::string where;
};

}  // namespace

void WriteKeysCsv(const std::vector<KeyRecord>& keys, std::ostream& out) {
    out << kKeysCsvHeader << "\n";
    for (const KeyRecord& key : keys) {
        std::string row = FormatFloat(key.frame) + "," + FormatFloat(key.value) + "," + TypeName(key.type);
        if (key.type == kHermite) {
            row += "," + FormatFloat(key.tension) + "," + FormatFloat(key.bias) + "," + FormatFloat(key.continuity) +
                   "," + FormatFloat(key.leaving) + "," + FormatFloat(key.arriving);
        } else {
            row += ",,,,,";
        }
        out << row << "\n";
    }
}

Curve ParseKeysCsv(const std::string& text, const std::string& source) {
    std::string_view rest(text);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest.remove_prefix(kByteOrderMark.size());

    Curve curve;
    size_t columns = 0;  // from the header; 0 until it is read
    size_t previousLine = 0;
    for (size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trimmed(line).empty()) continue;
        const RowReader row(source, lineNumber);
        const std::vector<std::string_view> cells = Cells(line);

        if (columns == 0) {
            bool header = cells.size() >= kRequiredColumns && cells.size() <= kColumns.size();
            for (size_t i = 0; header && i < cells.size(); ++i) header = cells[i] == kColumns[i];
            if (!header) {
                row.Fail(std::string("the header is not a key CSV's; expected ") + kKeysCsvHeader +
                         " (the last two columns may be left out)");
            }
            columns = cells.size();
            continue;
        }
        if (cells.size() != columns) {
            row.Fail(std::to_string(cells.size()) + " cells; the header names " + std::to_string(columns));
        }

        CurveKey key;
        key.frame = row.Finite(cells[0], 0);
        key.value = row.Finite(cells[1], 1);
        const std::optional<uint8_t> type = TypeCode(std::string(cells[2]));
        if (!type) row.Fail("type " + Shown(cells[2]) + " is not \"constant\", \"linear\" or \"hermite\"");
        key.type = *type;
        float* const components[] = {&key.tension, &key.bias, &key.continuity};
        for (size_t i = 0; i < 3; ++i) {
            const std::string_view cell = cells[3 + i];
            if (cell.empty()) continue;
            if (key.type != kHermite)
                row.Fail(std::string(kColumns[3 + i]) + " belongs to hermite keys only; leave it empty");
            *components[i] = row.Finite(cell, 3 + i);
        }
        for (size_t i = kRequiredColumns; i < columns; ++i) {
            if (cells[i].empty()) continue;
            if (key.type != kHermite)
                row.Fail(std::string(kColumns[i]) + " belongs to hermite keys only; leave it empty");
            if (!ParseFloat(cells[i])) row.Fail(std::string(kColumns[i]) + " " + Shown(cells[i]) + " is not a number");
        }
        if (!curve.keys.empty() && !(curve.keys.back().frame < key.frame)) {
            row.Fail("frame " + FormatFloat(key.frame) + " does not follow the frame " +
                     FormatFloat(curve.keys.back().frame) + " of line " + std::to_string(previousLine) +
                     "; keys stand in ascending order of frame, each frame once");
        }
        curve.keys.push_back(key);
        previousLine = lineNumber;
    }
    if (columns == 0) throw InputError(source + ": no header line; expected " + kKeysCsvHeader);
    return curve;
}

}  // namespace envhost
