// `blocks`: every record and block of a project file, the envelope's blocks decoded by the
// module's layout (EnvelopeBlockLayout.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "curvelib/Curve.h"
#include "curvelib/FloatText.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "envelope/Envelope.h"

namespace envhost {
namespace {

// The code is a raw byte from the file and may be anything up to 255, so the range is tested
// before TypeName is asked.
std::string CodeName(uint8_t code) { return code <= kHermite ? TypeName(code) : "no interpolator"; }

// The bits in brackets tell apart what the text may not, such as NaNs with different payloads.
std::string Float(float value) { return FormatFloat(value) + " [" + FloatBits(value) + "]"; }

// Offsets count from `from`, not from the start of the block, so leftover bytes begin at 000000.
// Twenty bytes give the rows 000000 and 000010, the second with 4 bytes and 12 blank places that
// keep the text column in line.
void Hex(const std::vector<uint8_t>& data, size_t from, std::ostream& out, const char* indent) {
    for (size_t row = from; row < data.size(); row += 16) {
        // With the longest indent in use, 6 blanks, a line takes at most 6 + 16 offset digits + 1
        // + 16 * 3 = 71 characters. A much longer indent would need a larger array: snprintf
        // returns the length it wanted, and the room left is found by an unsigned subtraction.
        char line[128];
        int used = std::snprintf(line, sizeof line, "%s%06zx ", indent, row - from);
        std::string text;
        for (size_t i = row; i < row + 16; ++i) {
            if (i < data.size()) {
                used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %02X", data[i]);
                // Bytes outside printable ASCII become dots, so that control characters and line
                // ends cannot break the row.
                text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
            } else {
                used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "   ");
            }
        }
        out << line << "  |" << text << "|\n";
    }
}

// `used` is the size of the whole records already printed. Nothing is written when they fill the
// block, and the early return keeps the subtraction from wrapping.
void Leftover(const std::vector<uint8_t>& data, size_t used, const char* what, std::ostream& out) {
    if (used >= data.size()) return;
    out << "    " << data.size() - used << " bytes after the " << what << ":\n";
    Hex(data, used, out, "      ");
}

// The name ends at the first zero byte, or at the end of the block when there is none;
// `terminated` says whether a missing zero byte is worth a remark. The bytes 41 42 00 43 give "AB"
// (then 1 bytes after the zero byte).
std::string Name(const std::vector<uint8_t>& data, bool terminated = true) {
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    std::string name(data.begin(), zero);
    for (char& c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // turn into question marks; as it is they pass through unchanged.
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
    // The count comes from the block's size alone. The block is laid out in columns rather than
    // key by key, so each offset needs n as well as i, and a wrong n would misread the values and
    // types.
    const auto n = static_cast<size_t>(KeyCount(data.size()));
    out << ": " << n << " keys (frames, values, type codes)\n";
    for (size_t i = 0; i < n; ++i) {
        const uint8_t type = data[TypeOffset(n, i)];
        out << "    key " << i << ": frame " << Float(FloatAt(data, FrameOffset(n, i))) << ", value "
            << Float(FloatAt(data, ValueOffset(n, i))) << ", type " << static_cast<int>(type) << " (" << CodeName(type)
            << ")\n";
    }
    Leftover(data, kKeyRecordSize * n, "keys", out);
}

void Triples(const std::vector<uint8_t>& data, std::ostream& out) {
    using namespace envelope_blocks;
    // Columns again: the offset of a component depends on the number of triples m, the triple t
    // and the component 0, 1 or 2.
    const auto m = static_cast<size_t>(TripleCount(data.size()));
    out << ": " << m << " TCB triples (tensions, biases, continuities)\n";
    for (size_t t = 0; t < m; ++t) {
        out << "    triple " << t << ": tension " << Float(FloatAt(data, ComponentOffset(m, t, 0))) << ", bias "
            << Float(FloatAt(data, ComponentOffset(m, t, 1))) << ", continuity "
            << Float(FloatAt(data, ComponentOffset(m, t, 2))) << "\n";
    }
    Leftover(data, kTripleRecordSize * m, "triples", out);
}

// How a block is decoded; the text and the JSON report decode the same kinds.
enum class BlockKind { kChannelName, kKeys, kTriples, kFloat, kTimerName, kInsertType, kBytes };

// Also guards the reads that follow: the float and insert type cases read their data without a
// size test, so a block of another size must come out as kBytes. Keys and triples need no test
// here, because their counts are derived from the size.
BlockKind KindOf(const TovFileBlock& block, bool envelope) {
    const size_t size = block.data.size();
    if (block.tag == Tov_Channel::kNameBlockTag) return BlockKind::kChannelName;
    // The name tag is recognised in records of any type; the other tags are decoded only inside an
    // envelope record, and elsewhere the block is shown as plain bytes.
    if (!envelope) return BlockKind::kBytes;
    if (block.tag == kKeysTag) return BlockKind::kKeys;
    if (block.tag == kTriplesTag) return BlockKind::kTriples;
    if (block.tag == kFloatTag && size == envelope_blocks::kFloatBlockSize) return BlockKind::kFloat;
    if (block.tag == kTimerTag && size > 0) return BlockKind::kTimerName;
    if (block.tag == kInsertTypeTag && size == 1) return BlockKind::kInsertType;
    return BlockKind::kBytes;
}

void Block(const TovFileBlock& block, uint64_t offset, bool envelope, std::ostream& out) {
    const std::vector<uint8_t>& data = block.data;
    // The line is left open here; each case goes on with its own colon and ends the line.
    out << "  block " << block.tag << " at offset " << offset << ", " << data.size()
        << (data.size() == 1 ? " byte" : " bytes");
    switch (KindOf(block, envelope)) {
        case BlockKind::kChannelName: out << ": channel name " << Name(data, false) << "\n"; break;
        case BlockKind::kKeys: Keys(data, out); break;
        case BlockKind::kTriples: Triples(data, out); break;
        case BlockKind::kFloat: out << ": the envelope's float " << Float(FloatAt(data, 0)) << "\n"; break;
        case BlockKind::kTimerName: out << ": timer name " << Name(data) << "\n"; break;
        case BlockKind::kInsertType:
            out << ": insert type " << static_cast<int>(data[0]) << " (" << CodeName(data[0]) << "), kept by envhost\n";
            break;
        case BlockKind::kBytes:
            // An empty block ends its line without a colon, and Hex then writes no row.
            out << (data.empty() ? "\n" : ":\n");
            Hex(data, 0, out, "    ");
            break;
    }
}

// ---- JSON ----------------------------------------------------------------------------------

std::string Json(const std::string& text) {
    // Gives the text quoted and escaped on one line. Names are raw file bytes and may be invalid
    // UTF-8, on which dump throws by default; the replace handler puts U+FFFD there instead.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A float as a JSON number, or as the string "nan", "inf" or "-inf", and its bits.
void JsonFloat(std::ostream& out, const char* name, float value) {
    // Writes two members, such as "frame" and "frameBits", with no comma before them. The caller
    // sets the separator, unlike with JsonName and JsonLeftover, which bring their own leading
    // comma.
    out << "\"" << name << "\": ";
    // JSON has no number for NaN or the infinities, so those go out as strings.
    if (std::isfinite(value)) {
        out << FormatFloat(value);
    } else {
        out << "\"" << FormatFloat(value) << "\"";
    }
    out << ", \"" << name << "Bits\": \"" << FloatBits(value) << "\"";
}

std::string HexText(const std::vector<uint8_t>& data, size_t from) {
    std::string text;
    // Room for two digits and the terminating zero that snprintf writes.
    char digits[3];
    for (size_t i = from; i < data.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", data[i]);
        text += digits;
    }
    return text;
}

// The bytes after the last whole record, when there are any.
void JsonLeftover(std::ostream& out, const std::vector<uint8_t>& data, size_t used) {
    if (used < data.size()) out << ", \"bytesAfter\": \"" << HexText(data, used) << "\"";
}

// A name block's text up to its zero byte, whether it has one, and how many bytes follow it.
// The channel's name block holds no zero byte; the timer's name ends in one.
void JsonName(std::ostream& out, const char* member, const std::vector<uint8_t>& data, bool terminated) {
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    // Control characters are not replaced as in Name, since Json escapes them and the reader gets
    // the name unchanged.
    out << ", \"" << member << "\": " << Json(std::string(data.begin(), zero));
    // The member appears only for a name that should end in a zero byte; for the channel's name
    // its absence says nothing.
    if (terminated) out << ", \"zeroByte\": " << (zero != data.end() ? "true" : "false");
    if (zero != data.end() && zero + 1 != data.end()) {
        out << ", \"bytesAfterZero\": " << (data.end() - zero - 1);
    }
}

void JsonBlock(const TovFileBlock& block, uint64_t offset, bool envelope, std::ostream& out) {
    using namespace envelope_blocks;
    const std::vector<uint8_t>& data = block.data;
    // The object is opened here and closed after the switch; each case adds its members beginning
    // with a comma, so a case may add any number of them.
    out << "{\"tag\": " << Json(block.tag) << ", \"offset\": " << offset << ", \"size\": " << data.size();
    switch (KindOf(block, envelope)) {
        case BlockKind::kChannelName: JsonName(out, "channelName", data, false); break;
        case BlockKind::kKeys: {
            const auto n = static_cast<size_t>(KeyCount(data.size()));
            out << ", \"keys\": [";
            for (size_t i = 0; i < n; ++i) {
                const uint8_t type = data[TypeOffset(n, i)];
                // The comma goes before each element but the first, so none trails after the last.
                out << (i == 0 ? "\n" : ",\n") << "        {\"key\": " << i << ", ";
                JsonFloat(out, "frame", FloatAt(data, FrameOffset(n, i)));
                out << ", ";
                JsonFloat(out, "value", FloatAt(data, ValueOffset(n, i)));
                out << ", \"type\": " << static_cast<int>(type) << ", \"typeName\": \"" << CodeName(type) << "\"}";
            }
            // Without keys the array closes at once as []; otherwise the bracket gets its own
            // line.
            out << (n == 0 ? "]" : "\n      ]");
            JsonLeftover(out, data, kKeyRecordSize * n);
            break;
        }
        case BlockKind::kTriples: {
            const auto m = static_cast<size_t>(TripleCount(data.size()));
            out << ", \"triples\": [";
            for (size_t t = 0; t < m; ++t) {
                out << (t == 0 ? "\n" : ",\n") << "        {\"triple\": " << t << ", ";
                JsonFloat(out, "tension", FloatAt(data, ComponentOffset(m, t, 0)));
                out << ", ";
                JsonFloat(out, "bias", FloatAt(data, ComponentOffset(m, t, 1)));
                out << ", ";
                JsonFloat(out, "continuity", FloatAt(data, ComponentOffset(m, t, 2)));
                out << "}";
            }
            out << (m == 0 ? "]" : "\n      ]");
            JsonLeftover(out, data, kTripleRecordSize * m);
            break;
        }
        case BlockKind::kFloat:
            out << ", ";
            JsonFloat(out, "float", FloatAt(data, 0));
            break;
        case BlockKind::kTimerName: JsonName(out, "timerName", data, true); break;
        case BlockKind::kInsertType:
            out << ", \"insertType\": " << static_cast<int>(data[0]) << ", \"typeName\": \"" << CodeName(data[0])
                << "\"";
            break;
        case BlockKind::kBytes: out << ", \"bytes\": \"" << HexText(data, 0) << "\""; break;
    }
    out << "}";
}

}  // namespace

void DumpBlocks(const ProjectFile& project, const std::string& name, ReportFormat format, std::ostream& out) {
    const auto& records = project.Records();
    // Offsets and sizes are not taken from the records but from this list, which is indexed in
    // parallel: entry r for record r, and in it blockOffsets[b] for block b. Both must match the
    // project in number and order, as no index is checked.
    const std::vector<RecordLayout> layouts = LayoutOf(project);
    const bool json = format == ReportFormat::kJson;
    if (json) {
        out << "{\n  \"file\": " << Json(name) << ",\n  \"version\": " << ProjectFile::kVersion
            << ",\n  \"records\": [";
    } else {
        out << "project file '" << name << "': version " << ProjectFile::kVersion << ", " << records.size()
            << (records.size() == 1 ? " record" : " records") << "\n";
    }
    for (size_t r = 0; r < records.size(); ++r) {
        const ProjectChannelRecord& record = records[r];
        // The type GUID alone decides whether the blocks are decoded as an envelope's.
        const bool envelope = record.typeGuid == kEnvelopeTypeGuid;
        if (json) {
            out << (r == 0 ? "\n" : ",\n") << "    {\"record\": " << r << ", \"offset\": " << layouts[r].offset
                << ", \"size\": " << layouts[r].size << ", \"type\": \"" << FormatGuid(record.typeGuid)
                << "\", \"envelope\": " << (envelope ? "true" : "false") << ", \"blocks\": [";
            for (size_t b = 0; b < record.blocks.size(); ++b) {
                out << (b == 0 ? "\n      " : ",\n      ");
                JsonBlock(record.blocks[b], layouts[r].blockOffsets[b], envelope, out);
            }
            out << (record.blocks.empty() ? "]}" : "\n    ]}");
            // The JSON record is complete here; what follows in the loop is the text report.
            continue;
        }
        out << "record " << r << " at offset " << layouts[r].offset << ", " << layouts[r].size << " bytes: type "
            << FormatGuid(record.typeGuid) << (envelope ? " (Envelope)" : "") << ", " << record.blocks.size()
            << (record.blocks.size() == 1 ? " block" : " blocks") << "\n";
        for (size_t b = 0; b < record.blocks.size(); ++b) {
            Block(record.blocks[b], layouts[r].blockOffsets[b], envelope, out);
        }
    }
    // Closes the array of records and the document. With no records the bracket follows its
    // opening directly, so the output is valid JSON for an empty project too.
    if (json) out << (records.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace envhost
