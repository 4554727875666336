/*
 * Reads delimited text into parallel lists of frames and values. Add cuts the incoming pieces into
 * lines and hands them to Line, which counts them and skips blank ones. The first line with
 * content goes to Header, which fixes the separator and the two column indices that Row then uses
 * for every sample. Finish must come last, because it reads a final line that has no line feed and
 * then gives the table away.
 */
#include "curvelib/fit/SampleCsv.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <utility>

#include "curvelib/FloatText.h"
#include "curvelib/MessageText.h"
#include "curvelib/ToolError.h"

namespace envhost {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    // Counting the carriage return as blank is what makes CR LF line ends work, since lines are
    // cut at the line feed only.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast matters for bytes above 127, as in UTF-8 headers: std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Only a strictly higher count replaces the best so far, so a tie goes to the earlier candidate
// and a line with no separator gives a comma. "a;b;c,d" has two semicolons against one comma and
// gives a semicolon.
char SeparatorOf(std::string_view line) {
    char best = ',';
    size_t most = 0;
    for (char c : {',', ';', '\t'}) {
        const size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), c));
        if (count > most) best = c, most = count;
    }
    return best;
}

// Empty cells are kept so that column positions hold: "1,,2," gives four cells, the second and
// fourth empty. The cells are views into the line and are valid only as long as its text is.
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

// The index of a column named by `name` (a header text or a number from 1), or by default.
size_t ColumnIndex(const std::string& name, const std::vector<std::string_view>& header, const char* fallback,
                   size_t fallbackIndex, const std::string& where) {
    if (name.empty()) {
        for (size_t i = 0; i < header.size(); ++i) {
            if (Lower(header[i]) == fallback) return i;
        }
        return fallbackIndex;
    }
    // Header texts are tried before numbers, so a column headed "2" wins over the second column.
    for (size_t i = 0; i < header.size(); ++i) {
        if (Lower(header[i]) == Lower(name)) return i;
    }
    // At most eight digits reach std::stoul, so it cannot overflow. "3" gives index 2, while "0"
    // falls through to the error. A number past the table's width is accepted here and reported by
    // CellNumber when a row is read.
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
    // Must come before the cell is accessed. A short row is refused only when it lacks a column
    // that is asked for.
    if (column >= cells.size()) throw InputError(at + ": the row has only " + std::to_string(cells.size()) + " cells");
    const std::optional<float> number = ParseFloat(cells[column]);
    if (!number) throw InputError(at + ": " + QuotedCell(cells[column]) + " " + ParseFloatProblem(cells[column]));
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
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        // Without a line feed, find gives npos and the minimum makes the line run to the end of
        // the text; the minimum below likewise keeps remove_prefix within bounds.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (!Trimmed(line).empty()) return line.find_first_of(",;\t") != std::string_view::npos;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return false;
}

SampleCsvReader::SampleCsvReader(std::string source_, SampleColumns columns_, size_t maxSamples_)
    : source(std::move(source_)), columns(std::move(columns_)), maxSamples(maxSamples_) {}

void SampleCsvReader::Add(std::string_view bytes) {
    for (size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
        if (partial.empty()) {
            Line(bytes.substr(0, end));
        } else {
            // Only a line split between pieces is copied. After "1,2\n3," the text "3," waits in
            // partial, and a next piece "4\n" completes it to "3,4". Line gets a view of partial,
            // so partial is cleared only afterwards.
            partial.append(bytes.substr(0, end));
            Line(partial);
            partial.clear();
        }
    }
    partial.append(bytes);
}

SampleTable SampleCsvReader::Finish() {
    // The last line may end without a line feed and is then still waiting in partial.
    if (!partial.empty()) Line(partial);
    partial.clear();
    if (!started) throw InputError(source + ": there are no samples (the table is empty)");
    return std::move(table);
}

// The first line that is not empty gives the separator and, when it holds a cell that is not a
// number, the columns' names.
void SampleCsvReader::Header(std::string_view line) {
    started = true;
    separator = SeparatorOf(line);
    const std::vector<std::string_view> cells = CellsOf(line, separator);
    const bool header = std::any_of(cells.begin(), cells.end(), IsHeaderCell);
    // Without a header the names are empty, so ColumnIndex can resolve only numbers and the
    // defaults.
    const std::vector<std::string_view> names = header ? cells : std::vector<std::string_view>{};
    const std::string where = source + ":" + std::to_string(number);
    frameColumn = ColumnIndex(columns.frame, names, "frame", 0, where);
    valueColumn = ColumnIndex(columns.value, names, "value", 1, where);
    // A first line that is no header is already a sample; it is read here, once the separator and
    // columns are set.
    if (!header) Row(line);
}

void SampleCsvReader::Line(std::string_view line) {
    // Blank lines are counted too, so the numbers in messages match the lines of the source.
    ++number;
    if (number == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        line.remove_prefix(kByteOrderMark.size());
    }
    // Trimming only tests for content; the line goes on uncut, so a leading tab still marks an
    // empty first cell.
    if (Trimmed(line).empty()) return;
    if (started) {
        Row(line);
    } else {
        Header(line);
    }
}

void SampleCsvReader::Row(std::string_view line) {
    const std::string row = source + ":" + std::to_string(number);
    // Checked before the row is stored, so exactly maxSamples rows are accepted and the next one
    // throws.
    if (table.frames.size() >= maxSamples) {
        throw InputError(row + ": more than " + std::to_string(maxSamples) + " samples",
                         "fit the samples in parts, or a coarser sampling of them");
    }
    const std::vector<std::string_view> cells = CellsOf(line, separator);
    table.frames.push_back(CellNumber(cells, frameColumn, row));
    table.values.push_back(CellNumber(cells, valueColumn, row));
}

SampleTable ParseSampleCsv(std::string_view text, const std::string& source, const SampleColumns& columns) {
    // The largest size_t as the limit leaves the number of samples in effect unbounded.
    SampleCsvReader reader(source, columns, std::numeric_limits<size_t>::max());
    reader.Add(text);
    return reader.Finish();
}

}  // namespace envhost
