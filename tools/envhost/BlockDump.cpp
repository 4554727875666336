// `blocks`: every record and block of a project file, the envelope's blocks decoded by the
// module's layout (EnvelopeBlockLayout.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "envelope/Envelope.h"
#include "tools/envhost/Curve.h"
#include "tools/envhost/FloatText.h"
#include "tools/envhost/ProjectCommands.h"
#include "tools/envhost/ProjectIO.h"

namespace envhost {
namespace {

std::string Float(float value) { return FormatFloat(value) + " [" + FloatBits(value) + "]"; }

// Offsets count from `from`, not from the start of the block, so leftover bytes begin at 000000
// again. Twenty bytes from 0 give the rows 000000 and 000010, the second with four bytes.
void Hex(const std::vector<uint8_t>& data, size_t from, std::ostream& out, const char* indent) {
    for (size_t row = from; row < data.size(); row += 16) {
        // With the widest indent passed here, six spaces, a row takes 6 + 6 + 1 + 16 * 3 = 61
        // characters, so 128 leaves room even for longer offsets.
        char line[128];
        int used = std::snprintf(line, sizeof line, "%s%06zx ", indent, row - from);
        std::string text;
        // Runs to a full 16 columns even past the end of the data; the blanks keep the text column
        // of a short last row aligned.
        for (size_t i = row; i < row + 16; ++i) {
            if (i < data.size()) {
                used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %02X", data[i]);
                text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
            } else {
                used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "   ");
            }
        }
        out << line << "  |" << text << "|\n";
    }
}

void Leftover(const std::vector<uint8_t>& data, size_t used, const char* what, std::ostream& out) {
    // Nothing is printed when the decoded part fills the block; the test also keeps the
    // subtraction below from wrapping.
    if (used >= data.size()) return;
    out << "    " << data.size() - used << " bytes after the " << what << ":\n";
    Hex(data, used, out, "      ");
}

// Takes the bytes up to the first zero byte, or all of them if there is none, and says what is odd
// about the ending. The bytes "ab", zero, "cd" give "ab" (then 2 bytes after the zero byte). With
// `terminated` false a missing zero byte goes unremarked.
std::string Name(const std::vector<uint8_t>& data, bool terminated = true) {
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    std::string name(data.begin(), zero);
    // Control characters would disturb the output's lines, so each becomes '?'; bytes from 0x80 up
    // stay as they are.
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    std::string text = "\"" + name + "\"";
    if (zero == data.end()) return terminated ? text + " (no zero byte)" : text;
    if (zero + 1 != data.end())
        return text + " (then " + std::to_string(data.end() - zero - 1) + " bytes after the zero byte)";
    return text;
}

void Keys(const std::vector<uint8_t>& data, std::ostream& out) {
    using namespace envelope_blocks;
    // The count is worked out from the block's size, and the offsets below depend on it as well as
    // on the key's index. Bytes beyond the last whole key go to Leftover.
    const auto n = static_cast<size_t>(KeyCount(data.size()));
    out << ": " << n << " keys (frames, values, type codes)\n";
    for (size_t i = 0; i < n; ++i) {
        const uint8_t type = data[TypeOffset(n, i)];
        out << "    key " << i << ": frame " << Float(FloatAt(data, FrameOffset(n, i))) << ", value "
            << Float(FloatAt(data, ValueOffset(n, i))) << ", type " << static_cast<int>(type) << " ("
            << (type <= kHermite ? TypeName(type) : "no interpolator") << ")\n";
    }
    Leftover(data, kKeyRecordSize * n, "keys", out);
}

void Triples(const std::vector<uint8_t>& data, std::ostream& out) {
    using namespace envelope_blocks;
    const auto m = static_cast<size_t>(TripleCount(data.size()));
    out << ": " << m << " TCB triples (tensions, biases, continuities)\n";
    for (size_t t = 0; t < m; ++t) {
        out << "    triple " << t << ": tension " << Float(FloatAt(data, ComponentOffset(m, t, 0))) << ", bias "
            << Float(FloatAt(data, ComponentOffset(m, t, 1))) << ", continuity "
            << Float(FloatAt(data, ComponentOffset(m, t, 2))) << "\n";
    }
    Leftover(data, kTripleRecordSize * m, "triples", out);
}

// Starts the heading without ending the line; the branch taken completes it. A block whose size
// does not fit its tag's test, such as an insert type of two bytes, falls through to the hex dump
// instead of being decoded.
void Block(const TovFileBlock& block, uint64_t offset, bool envelope, std::ostream& out) {
    const std::vector<uint8_t>& data = block.data;
    out << "  block " << block.tag << " at offset " << offset << ", " << data.size()
        << (data.size() == 1 ? " byte" : " bytes");
    // Tested without regard to `envelope`: the channel name is decoded in records of every type,
    // the other tags only in envelope records.
    if (block.tag == Tov_Channel::kNameBlockTag) {
        out << ": channel name " << Name(data, false) << "\n";
    } else if (envelope && block.tag == kKeysTag) {
        Keys(data, out);
    } else if (envelope && block.tag == kTriplesTag) {
        Triples(data, out);
    } else if (envelope && block.tag == kFloatTag && data.size() == envelope_blocks::kFloatBlockSize) {
        out << ": the envelope's float " << Float(FloatAt(data, 0)) << "\n";
    } else if (envelope && block.tag == kTimerTag && !data.empty()) {
        out << ": timer name " << Name(data) << "\n";
    } else if (envelope && block.tag == kInsertTypeTag && data.size() == 1) {
        out << ": insert type " << static_cast<int>(data[0]) << " ("
            << (data[0] <= kHermite ? TypeName(data[0]) : "no interpolator") << "), kept by envhost\n";
    } else {
        // An empty block ends its line here without a colon, and Hex then prints no rows.
        out << (data.empty() ? "\n" : ":\n");
        Hex(data, 0, out, "    ");
    }
}

}  // namespace

// Walks the records and their blocks in step with the layouts from LayoutOf, which supply the
// offsets and sizes; entry r, and blockOffsets[b] within it, must belong to the same record and
// block.
void DumpBlocks(const ProjectFile& project, const std::string& name, std::ostream& out) {
    const auto& records = project.Records();
    const std::vector<RecordLayout> layouts = LayoutOf(project);
    out << "project file '" << name << "': version " << ProjectFile::kVersion << ", " << records.size()
        << (records.size() == 1 ? " record" : " records") << "\n";
    for (size_t r = 0; r < records.size(); ++r) {
        const ProjectChannelRecord& record = records[r];
        // The type GUID alone decides whether the tags are read as the envelope's, so equal tags
        // in another type's record are not misread.
        const bool envelope = record.typeGuid == kEnvelopeTypeGuid;
        out << "record " << r << " at offset " << layouts[r].offset << ", " << layouts[r].size << " bytes: type "
            << FormatGuid(record.typeGuid) << (envelope ? " (Envelope)" : "") << ", " << record.blocks.size()
            << (record.blocks.size() == 1 ? " block" : " blocks") << "\n";
        for (size_t b = 0; b < record.blocks.size(); ++b) {
            Block(record.blocks[b], layouts[r].blockOffsets[b], envelope, out);
        }
    }
}

}  // namespace envhost
