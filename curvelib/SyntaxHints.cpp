#include "curvelib/SyntaxHints.h"

#include <cctype>

#include "host/ProjectFile.h"

namespace envhost {
namespace {

constexpr size_t kLongestLastRead = 40;

// The reason without the library's prefix, its own position text, and a long "last read" cut.
std::string Reason(std::string what) {
    if (const size_t bracket = what.find("] "); !what.empty() && what.front() == '[' && bracket != std::string::npos) {
        what.erase(0, bracket + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    }
    // The parser's "last read" may reach back over several tokens; its end is what counts.
    const std::string lastRead = "; last read: '";
    if (const size_t at = what.find(lastRead); at != std::string::npos) {
        const size_t start = at + lastRead.size();
        const size_t end = what.find('\'', start);
        if (end != std::string::npos && end - start > kLongestLastRead) {
            what.replace(start, end - start - kLongestLastRead, "...");
        }
    }
    return what;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The bytes from the offset on, as many as were read, up to `count`.
std::string Ahead(const ReadText& text, uint64_t offset, size_t count) {
    std::string ahead;
    for (uint64_t at = offset; ahead.size() < count && text.ByteAt(at) >= 0; ++at) {
        ahead += static_cast<char>(text.ByteAt(at));
    }
    return ahead;
}

// The last byte before the offset that is no JSON whitespace, or -1.
int PreviousSignificant(const ReadText& text, uint64_t offset) {
    while (offset > 0) {
        const int byte = text.ByteAt(--offset);
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') return byte;
    }
    return -1;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsDigit(int byte) { return byte >= '0' && byte <= '9'; }

bool StartsValue(int byte) {
    return byte == '"' || byte == '{' || byte == '[' || byte == '-' || IsDigit(byte) || byte == 't' || byte == 'f' ||
           byte == 'n';
}

bool IsProjectFile(const ReadText& text) {
    uint8_t head[ProjectFile::kMagicSize];
    size_t size = 0;
    for (int byte = text.ByteAt(0); size < sizeof head && byte >= 0; byte = text.ByteAt(++size)) {
        head[size] = static_cast<uint8_t>(byte);
    }
    return ProjectFile::StartsAsProjectFile(head, size);
}

std::string Hint(const ReadText& text, uint64_t offset, const std::string& reason) {
    const std::string ahead = Ahead(text, offset, 9);
    const int byte = text.ByteAt(offset);
    const int previous = PreviousSignificant(text, offset);
    const int adjacent = offset > 0 ? text.ByteAt(offset - 1) : -1;
    if (Contains(reason, "unexpected end of input")) {
        return "the JSON text ends before the curve does: is the file cut short?";
    }
    if (byte == '/') return "JSON allows no comments: remove them";
    if ((byte == ']' || byte == '}') && previous == ',') {
        return std::string("JSON allows no comma after the last item: remove the ',' before '") +
               static_cast<char>(byte) + "'";
    }
    if (byte == '\'') return "JSON strings take double quotes";
    for (const char* word : {"NaN", "nan", "Infinity", "inf", "-Infinity", "-inf", "-NaN", "-nan"}) {
        if (StartsWith(ahead, word)) return "JSON has no NaN or infinity: a curve holds finite numbers";
    }
    if (byte == '+') return "JSON numbers take no '+' sign";
    if ((byte == 'x' || byte == 'X') && adjacent == '0') return "JSON numbers are decimal";
    if (IsDigit(byte) && adjacent == '0') return "JSON numbers take no leading zero";
    if (Contains(reason, "object key") && byte > 0 && (std::isalpha(byte) || byte == '_')) {
        return "a member's name is a string in double quotes, as in \"frame\"";
    }
    if (Contains(reason, "expected end of input")) return "a curve file holds one JSON object: remove what follows it";
    if ((Contains(reason, "expected '}'") || Contains(reason, "expected ']'")) && StartsValue(byte)) {
        return "a ',' is missing before it";
    }
    if (Contains(reason, "ill-formed UTF-8")) return "a curve file is UTF-8 text: save it as UTF-8";
    return {};
}

}  // namespace

SyntaxMessage DescribeSyntaxError(const ReadText& text, uint64_t offset, const std::string& what) {
    if (text.Size() == 0) return {"the input is empty", "a curve file holds a JSON object, at least {\"keys\": []}"};
    if (IsProjectFile(text)) {
        return {"a project file, not a curve file",
                "show, check and blocks read project files; `envhost show FILE` prints its envelopes as curve files"};
    }
    if (text.ByteAt(offset) == 0) {
        return {"a zero byte, which JSON text cannot hold", "is it a binary file? A curve file is JSON text"};
    }
    std::string reason = Reason(what);
    std::string hint = Hint(text, offset, reason);
    return {std::move(reason), std::move(hint)};
}

}  // namespace envhost
