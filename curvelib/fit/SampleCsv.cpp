#include "curvelib/fit/SampleCsv.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

char SeparatorOf(std::string_view line) {
    char best = ',';
    size_t most = 0;
    for (char c : {',', ';', '\t'}) {
        const size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), c));
        if (count > most) best = c, most = count;
    }
    return best;
}

std::vector<std::string_view> CellsOf(std::string_view line, char separator) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        cells.push_back(Trimmed(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) return cells;
        start = end + 1;
    }
}

// Reads the text line by line, numbering the lines from 1.
class Lines {
public:
    explicit Lines(std::string_view text_) : text(text_) {
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    }
    // The next line that is not empty, or nothing at the end.
    std::optional<std::string_view> Next() {
        while (position < text.size()) {
            const size_t end = std::min(text.find('\n', position), text.size());
            const std::string_view line = text.substr(position, end - position);
            position = end + 1;
            ++number;
            if (!Trimmed(line).empty()) return line;
        }
        return std::nullopt;
    }
    size_t Number() const { return number; }

private:
    std::string_view text;
    size_t position = 0;
    size_t number = 0;
};

// The index of a column named by `name` (a header text or a number from 1), or by default.
size_t ColumnIndex(const std::string& name, const std::vector<std::string_view>& header, const char* fallback,
                   size_t fallbackIndex, const std::string& where) {
    if (name.empty()) {
        for (size_t i = 0; i < header.size(); ++i) {
            if (Lower(header[i]) == fallback) return i;
        }
        return fallbackIndex;
    }
    for (size_t i = 0; i < header.size(); ++i) {
        if (Lower(header[i]) == Lower(name)) return i;
    }
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        name.size() < 9) {
        const size_t number = std::stoul(name);
        if (number >= 1) return number - 1;
    }
    throw InputError(where + ": no column \"" + name + "\"" + (header.empty() ? " (the table has no header line)" : ""),
                     "name a column by its header text or by its number, from 1: --columns FRAME,VALUE");
}

float CellNumber(const std::vector<std::string_view>& cells, size_t column, const std::string& where) {
    const std::string at = where + ", column " + std::to_string(column + 1);
    if (column >= cells.size()) throw InputError(at + ": the row has only " + std::to_string(cells.size()) + " cells");
    const std::optional<float> number = ParseFloat(cells[column]);
    if (!number) throw InputError(at + ": \"" + std::string(cells[column]) + "\" " + ParseFloatProblem(cells[column]));
    return *number;
}

// A header's cell is text that is not a number and does not begin as one ("1e39" is a number
// that does not fit, not a name).
bool IsHeaderCell(std::string_view cell) {
    if (ParseFloat(cell)) return false;
    return cell.empty() || std::string_view("0123456789+-.").find(cell.front()) == std::string_view::npos;
}

}  // namespace

bool LooksLikeSampleCsv(std::string_view text) {
    Lines lines(text);
    const std::optional<std::string_view> first = lines.Next();
    return first && first->find_first_of(",;\t") != std::string_view::npos;
}

SampleTable ParseSampleCsv(std::string_view text, const std::string& source, const SampleColumns& columns) {
    Lines lines(text);
    std::optional<std::string_view> line = lines.Next();
    if (!line) throw InputError(source + ": there are no samples (the table is empty)");
    const char separator = SeparatorOf(*line);
    std::vector<std::string_view> cells = CellsOf(*line, separator);
    const bool header = std::any_of(cells.begin(), cells.end(), IsHeaderCell);
    const std::vector<std::string_view> names = header ? cells : std::vector<std::string_view>{};
    const std::string where = source + ":" + std::to_string(lines.Number());
    const size_t frameColumn = ColumnIndex(columns.frame, names, "frame", 0, where);
    const size_t valueColumn = ColumnIndex(columns.value, names, "value", 1, where);
    if (header) line = lines.Next();
    SampleTable table;
    for (; line; line = lines.Next()) {
        cells = CellsOf(*line, separator);
        const std::string row = source + ":" + std::to_string(lines.Number());
        table.frames.push_back(CellNumber(cells, frameColumn, row));
        table.values.push_back(CellNumber(cells, valueColumn, row));
    }
    return table;
}

}  // namespace envhost
