// Samples from a table of numbers, as spreadsheets and other tools write them: one sample a
// row, a frame column and a value column, separated by commas, semicolons or tabs (whichever
// the first line holds most of), with or without a header line.
//
//   time,height,speed
//   0,1.5,0
//   1,1.75,0.25
//
// The columns are named by their header text (any case) or by number, from 1. Without names,
// a header's "frame" and "value" columns are taken, else the first two. Empty lines, a byte
// order mark and CR LF line ends are accepted, and spaces around a cell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace envhost {

// The frame column and the value column: header texts or numbers from 1; empty for the default.
struct SampleColumns {
    std::string frame;
    std::string value;
};

struct SampleTable {
    std::vector<float> frames;
    std::vector<float> values;
};

// Reads a table given in pieces, split anywhere, as they come from a file, so that only the
// samples and the line being read are held. Throws InputError naming `source`, the line and
// the column for a cell that is not a number, a row without the column, an unknown column
// name, or a row beyond `maxSamples`. The frames' order is the fitter's to check.
class SampleCsvReader {
public:
    SampleCsvReader(std::string source, SampleColumns columns, size_t maxSamples);
    void Add(std::string_view bytes);
    // The samples, once every piece is added; throws InputError for a table without any.
    SampleTable Finish();

private:
    void Line(std::string_view line);
    void Header(std::string_view line);
    void Row(std::string_view line);

    std::string source;
    SampleColumns columns;
    size_t maxSamples;
    std::string partial;  // the start of a line that goes on in the next piece
    size_t number = 0;    // of the line last read, from 1
    bool started = false;
    char separator = ',';
    size_t frameColumn = 0, valueColumn = 1;
    SampleTable table;
};

// The two columns' numbers of a whole table, row by row, as SampleCsvReader reads them.
SampleTable ParseSampleCsv(std::string_view text, const std::string& source, const SampleColumns& columns);

// Whether the text looks like a table of samples: its first line holds a separator.
bool LooksLikeSampleCsv(std::string_view text);

}  // namespace envhost
