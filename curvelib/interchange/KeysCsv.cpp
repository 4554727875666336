#include "curvelib/interchange/KeysCsv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

#include "curvelib/CurveFile.h"
#include "curvelib/FloatText.h"
#include "curvelib/MessageText.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// The columns a CSV to import may name, in the order export writes them; "seconds" is the
// sampled export's.
constexpr std::array<const char*, 9> kColumns = {
    "frame", "value", "type", "tension", "bias", "continuity", "leaving_tangent", "arriving_tangent", "seconds"};
constexpr size_t kFrame = 0, kValue = 1, kType = 2, kTension = 3, kSeconds = 8;
constexpr size_t kNone = static_cast<size_t>(-1);
constexpr const char* kHeaderRule =
    "frame and value, then any of type, tension, bias, continuity, leaving_tangent, arriving_tangent and seconds, "
    "each once";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A cell without the spaces around it and without the double quotes a spreadsheet may put
// around it.
std::string_view CellText(std::string_view cell) {
    cell = Trimmed(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = Trimmed(cell.substr(1, cell.size() - 2));
    return cell;
}

// A line's cells, held in place: a header or row is split only once its cells are known to be
// no more than a key CSV's columns (CellCount), and rows are many.
struct RowCells {
    std::array<std::string_view, kColumns.size()> cell{};
    size_t count = 0;
    std::string_view operator[](size_t i) const { return cell[i]; }
    size_t size() const { return count; }
};

RowCells Cells(std::string_view line) {
    RowCells cells;
    for (size_t start = 0; cells.count < cells.cell.size();) {
        const size_t comma = line.find(',', start);
        cells.cell[cells.count++] =
            CellText(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return cells;
}

size_t CellCount(std::string_view line) { return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class RowReader {
public:
    // The place is made into text only for a message.
    RowReader(const std::string& source, size_t line) : file(source), lineNumber(line) {}

    [[noreturn]] void Fail(const std::string& reason) const {
        throw InputError(file + ":" + std::to_string(lineNumber) + ": " + reason);
    }

    // A number by the command line's rule, in its words.
    float Finite(std::string_view cell, size_t column) const {
        const std::optional<float> value = ParseFiniteFloat(cell);
        if (!value) Fail(std::string(kColumns[column]) + " " + QuotedCell(cell) + " " + FiniteFloatProblem(cell));
        return *value;
    }
    // A number or a word for a value that is none ("nan", as a key's last tangent is).
    float Number(std::string_view cell, size_t column) const {
        const std::optional<float> value = ParseFloat(cell);
        if (!value) Fail(std::string(kColumns[column]) + " " + QuotedCell(cell) + " " + ParseFloatProblem(cell));
        return *value;
    }

private:
    const std::string& file;
    size_t lineNumber;
};

// Where each column stands in a row: at[c] is the cell of kColumns[c], kNone when the header
// does not name it.
struct Columns {
    size_t count = 0;
    std::array<size_t, kColumns.size()> at{};
};

// The header: the column names in any letter case, "time" for "frame" as `sample` writes it.
Columns ReadHeader(std::string_view line, const RowReader& row) {
    const std::string refusal = "the header is not a key CSV's: ";
    if (CellCount(line) > kColumns.size()) {
        row.Fail(refusal + std::to_string(CellCount(line)) + " columns, more than a key CSV has (" + kHeaderRule + ")");
    }
    Columns columns;
    columns.at.fill(kNone);
    const RowCells cells = Cells(line);
    columns.count = cells.size();
    for (size_t i = 0; i < cells.size(); ++i) {
        size_t c = 0;
        while (c < kColumns.size() && !SameLetters(cells[i], kColumns[c])) ++c;
        if (c == kColumns.size() && SameLetters(cells[i], "time")) c = kFrame;
        if (c == kColumns.size())
            row.Fail(refusal + QuotedCell(cells[i]) + " is no column of one (" + kHeaderRule + ")");
        if (columns.at[c] != kNone) row.Fail(refusal + "it names " + kColumns[c] + " twice (" + kHeaderRule + ")");
        columns.at[c] = i;
    }
    if (columns.at[kFrame] != 0 || columns.at[kValue] != 1) {
        row.Fail(refusal + "it begins otherwise than with frame,value (" + kHeaderRule + ")");
    }
    return columns;
}

// The seconds column beside the frames: read only against a rate, so that seconds that say
// otherwise than the frames are never silently dropped.
void RequireSecondsRate(const Columns& columns, std::optional<double> fps, const RowReader& row,
                        const std::string& source) {
    const bool seconds = columns.at[kSeconds] != kNone;
    if (seconds && !fps) {
        row.Fail(
            "the header names both frames and seconds; give the frames per second of the seconds (--fps F), "
            "so that each row's seconds are checked against its frame, or leave the seconds column out");
    }
    if (!seconds && fps) throw InputError(source + ": --fps is for a seconds column, and the header names none");
}

// A number and its unit, singular for 1: "1 second", "0.5 seconds".
std::string Amount(float number, const std::string& unit) {
    return FormatFloat(number) + " " + unit + (number == 1.0f ? "" : "s");
}

// A row's seconds: frame / fps rounded to float, as export writes them.
void CheckSeconds(std::string_view cell, float frame, double fps, const RowReader& row) {
    const float seconds = row.Number(cell, kSeconds);
    const float expected = static_cast<float>(static_cast<double>(frame) / fps);
    if (seconds != expected) {
        row.Fail("seconds " + QuotedCell(cell) + " disagree with frame " + FormatFloat(frame) + ", which is " +
                 Amount(expected, "second") + " at " + Amount(static_cast<float>(fps), "frame") + " per second");
    }
}

// The type a cell names, in any letter case.
std::optional<uint8_t> TypeOf(std::string_view cell) {
    std::string name(cell);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return TypeCode(name);
}

// A row's key. Without a type column the keys are linear, as samples joined by straight lines
// are; an absent or empty TCB cell of a Hermite key is 0. Tangents are what export wrote
// beside the keys: each must be empty or a number, and is not read; seconds are checked
// against the rate.
CurveKey ReadRow(const RowCells& cells, const Columns& columns, std::optional<double> fps, const RowReader& row) {
    CurveKey key;
    key.frame = row.Finite(cells[columns.at[kFrame]], kFrame);
    key.value = row.Finite(cells[columns.at[kValue]], kValue);
    key.type = kLinear;
    if (const size_t at = columns.at[kType]; at != kNone) {
        const std::optional<uint8_t> type = TypeOf(cells[at]);
        if (!type) row.Fail("type " + QuotedCell(cells[at]) + " is not \"constant\", \"linear\" or \"hermite\"");
        key.type = *type;
    }
    float* const components[] = {&key.tension, &key.bias, &key.continuity};
    for (size_t c = kTension; c < kSeconds; ++c) {
        const size_t at = columns.at[c];
        if (at == kNone || cells[at].empty()) continue;
        if (key.type != kHermite) row.Fail(std::string(kColumns[c]) + " belongs to hermite keys only; leave it empty");
        if (c < kTension + 3) {
            *components[c - kTension] = row.Finite(cells[at], c);
        } else {
            row.Number(cells[at], c);
        }
    }
    // A seconds column comes with a rate (RequireSecondsRate).
    if (const size_t at = columns.at[kSeconds]; at != kNone && !cells[at].empty() && fps) {
        CheckSeconds(cells[at], key.frame, *fps, row);
    }
    return key;
}

// Calls `take(key, line)` for each row's key, in order, once the header and the row are
// checked; keeps no key itself.
template <typename Take>
void ReadKeyRows(const std::string& text, const std::string& source, std::optional<double> fps, Take take) {
    std::string_view rest(text);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest.remove_prefix(kByteOrderMark.size());

    std::optional<Columns> columns;  // from the header
    std::optional<CurveKey> previous;
    size_t previousLine = 0;
    for (size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trimmed(line).empty()) continue;
        const RowReader row(source, lineNumber);
        if (!columns) {
            columns = ReadHeader(line, row);
            RequireSecondsRate(*columns, fps, row, source);
            continue;
        }
        // Counted before the line is split, so that a line of a million commas costs nothing.
        if (const size_t count = CellCount(line); count != columns->count) {
            row.Fail(std::to_string(count) + " cells; the header names " + std::to_string(columns->count));
        }
        const CurveKey key = ReadRow(Cells(line), *columns, fps, row);
        if (previous && !(previous->frame < key.frame)) {
            row.Fail("frame " + FormatFloat(key.frame) + " does not follow the frame " + FormatFloat(previous->frame) +
                     " of line " + std::to_string(previousLine) +
                     "; keys stand in ascending order of frame, each frame once");
        }
        take(key, lineNumber);
        previous = key;
        previousLine = lineNumber;
    }
    if (!columns) throw InputError(source + ": no header line; expected " + kKeysCsvHeader);
}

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

Curve ParseKeysCsv(const std::string& text, const std::string& source, std::optional<double> fps, bool curveFileBound) {
    Curve curve;
    if (curveFileBound) {
        // A first reading counts the curve file's text and stores nothing, so that a CSV too
        // large for a curve file costs no more than its text; the second stores exactly the keys.
        CurveTextCount count(curve);
        ReadKeyRows(text, source, fps, [&](const CurveKey& key, size_t line) {
            count.Add(key);
            if (!CurveFileFits(count.Bytes())) {
                RequireCurveFileFits(count.Bytes(), count.Keys(), source + ":" + std::to_string(line));
            }
        });
        curve.keys.reserve(count.Keys());
    }
    ReadKeyRows(text, source, fps, [&curve](const CurveKey& key, size_t) { curve.keys.push_back(key); });
    return curve;
}

}  // namespace envhost
