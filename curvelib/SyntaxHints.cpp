/*
 * Turns a JSON parser's error message and the bytes around the failing offset into two short
 * texts: what is wrong, and a hint on how to mend it. DescribeSyntaxError answers directly for
 * empty input, a project file or a zero byte at the offset; otherwise ParserText trims the message
 * and hands it on to Reworded and Hint. Reworded splits the message and translates its parts,
 * while Hint weighs it together with the nearby bytes. Both match the parser's exact English
 * wording, so a phrase they do not know passes through untranslated or yields no hint.
 */
#include "curvelib/SyntaxHints.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/ProjectFile.h"

namespace envhost {
namespace {

constexpr size_t kLongestLastRead = 40;

// The parser's text without its prefix and position, and a long "last read" cut: what the
// hints are told by.
std::string ParserText(std::string what) {
    // Drops a leading "[...] " tag; the text stays whole unless it both starts with '[' and has
    // the closing "] ".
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
        // Only the front is cut: of 100 quoted bytes the first 60 give way to "...", leaving the
        // last 40 for SplitReason to find.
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
    // A negative ByteAt marks the end of what was read, so the result may be shorter than `count`,
    // or empty.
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
    // Input shorter than the magic leaves the rest of `head` unset, so `size` must go along with
    // it to the test.
    for (int byte = text.ByteAt(0); size < sizeof head && byte >= 0; byte = text.ByteAt(++size)) {
        head[size] = static_cast<uint8_t>(byte);
    }
    return ProjectFile::StartsAsProjectFile(head, size);
}

// The parser's reasons in the tool's words. The parser says "syntax error while parsing
// CONTEXT - PROBLEM[; last read: '...'][; expected WHAT]".
struct ParserReason {
    std::string problem;
    // Empty when the parser named no expectation; Reworded then leaves out the "where ... should
    // be" part.
    std::string expected;
    std::string lastRead;
};

// The part of the text after `label`, up to the next "; " (or, for a quoted part, its quote).
std::string PartAfter(const std::string& text, const std::string& label, bool quoted) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const size_t start = at + label.size();
    // Without an end mark the part runs to the end of the text. An unquoted part must stop at "; "
    // because "expected" can come before "last read".
    const size_t end = quoted ? text.find('\'', start) : text.find("; ", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// For "syntax error while parsing value - invalid number; expected digit after '-'; last read:
// '-x'" the problem is "invalid number", expected is "digit after '-'" and lastRead is "-x". The
// context before the dash is dropped here, so a test on it, such as Hint's "object key", needs the
// unsplit text.
ParserReason SplitReason(const std::string& text) {
    ParserReason reason;
    const std::string prefix = "syntax error while parsing ";
    std::string rest = text;
    if (StartsWith(rest, prefix.c_str())) {
        const size_t dash = rest.find(" - ");
        rest = dash == std::string::npos ? rest.substr(prefix.size()) : rest.substr(dash + 3);
    }
    reason.expected = PartAfter(rest, "; expected ", false);
    reason.lastRead = PartAfter(rest, "; last read: '", true);
    reason.problem = rest.substr(0, std::min(rest.find("; "), rest.size()));
    return reason;
}

std::string Expectation(const std::string& expected) {
    if (expected == "'[', '{', or a literal") return "a value";
    if (expected == "end of input") return "the end of the text";
    // The parser names only the closing bracket, though a comma could also continue the object or
    // array.
    if (expected == "'}'") return "',' or '}'";
    if (expected == "']'") return "',' or ']'";
    if (expected == "string literal") return "a member's name in double quotes";
    return expected;
}

std::string TokenName(const std::string& token) {
    for (const char* kind : {"string", "number"}) {
        if (token == std::string(kind) + " literal") return std::string("a ") + kind;
    }
    // " literal" is 8 characters long, so "true literal" becomes "true"; punctuation tokens such
    // as "'}'" come back unchanged.
    if (token.size() > 8 && token.compare(token.size() - 8, 8, " literal") == 0)
        return token.substr(0, token.size() - 8);
    return token;
}

// The word at the offset: its bytes up to white space or JSON's punctuation, quoted.
std::string WordAt(const ReadText& text, uint64_t offset) {
    const std::string ahead = Ahead(text, offset, 12);
    // Starting at 1 keeps the first byte even when it is punctuation. A word longer than the 12
    // bytes fetched is cut: undefinedValue shows as 'undefinedVal'.
    size_t end = 1;
    while (end < ahead.size() && std::string_view(" \t\r\n,:[]{}").find(ahead[end]) == std::string_view::npos) ++end;
    const std::string word = ahead.substr(0, end);
    const char quote = word.find('\'') == std::string::npos ? '\'' : '"';
    return quote + word + quote;
}

std::string StringProblem(const std::string& problem) {
    const std::string control = "control character ";
    if (Contains(problem, "ill-formed UTF-8")) return "a string holds a byte that is not UTF-8";
    if (Contains(problem, "missing closing quote")) return "a string has no closing quote";
    if (Contains(problem, "must be followed by 4 hex digits")) return "a string's \\u is not followed by 4 hex digits";
    if (Contains(problem, "forbidden character after backslash")) {
        return "a string has a '\\' before a character that JSON does not escape";
    }
    // Both surrogate messages may mention both ranges, so the match includes the word "surrogate"
    // to tell which half the parser complains about.
    if (Contains(problem, "surrogate U+D800..U+DBFF")) {
        return "a string's \\uD800 to \\uDBFF is not followed by \\uDC00 to \\uDFFF";
    }
    if (Contains(problem, "surrogate U+DC00..U+DFFF"))
        return "a string's \\uDC00 to \\uDFFF follows no \\uD800 to \\uDBFF";
    if (const size_t at = problem.find(control); at != std::string::npos) {
        const size_t must = problem.find(" must be escaped to ");
        if (must != std::string::npos) {
            return "a string holds " + problem.substr(at, must - at) + ", which JSON writes as " +
                   problem.substr(must + 20);
        }
    }
    return problem;
}

// What a number needs next, as the parser's "expected" names it.
std::string NumberRule(const std::string& expected) {
    if (expected == "digit after '-'") return ": a digit must follow '-'";
    if (expected == "digit after '.'") return ": a digit must follow '.'";
    if (expected == "'+', '-', or digit after exponent") return ": '+', '-' or a digit must follow 'e'";
    if (expected == "digit after exponent sign") return ": a digit must follow the exponent's sign";
    return expected.empty() ? "" : ": " + expected;
}

std::string Reworded(const ReadText& text, uint64_t offset, const std::string& parserText) {
    const ParserReason reason = SplitReason(parserText);
    const std::string& problem = reason.problem;
    // Must precede the general "unexpected " case, which would otherwise take the end of input for
    // a token.
    if (problem == "unexpected end of input") {
        if (reason.expected.empty()) return "the text ends too soon";
        return "the text ends where " + Expectation(reason.expected) + " should be";
    }
    if (StartsWith(problem, "unexpected ")) {
        const std::string found = "found " + TokenName(problem.substr(11));
        return reason.expected.empty() ? found + " here"
                                       : found + " where " + Expectation(reason.expected) + " should be";
    }
    if (problem == "invalid literal") return "found " + WordAt(text, offset) + ", which is no JSON value";
    if (StartsWith(problem, "invalid string: ")) return StringProblem(problem.substr(16));
    if (StartsWith(problem, "invalid number")) {
        // The last byte read is the one that ends the number too soon.
        const std::string& read = reason.lastRead;
        // A last read of "-x" gives '-', and the whole message is "the number '-' is cut short: a
        // digit must follow '-'". A single byte is kept, so the quotes are not left empty.
        const std::string number = "'" + read.substr(0, read.size() > 1 ? read.size() - 1 : read.size()) + "'";
        return "the number " + number + " is cut short" + NumberRule(reason.expected);
    }
    return problem;
}

std::string Hint(const ReadText& text, uint64_t offset, const std::string& reason) {
    // Nine bytes are enough for "-Infinity", the longest word compared below.
    const std::string ahead = Ahead(text, offset, 9);
    const int byte = text.ByteAt(offset);
    const int previous = PreviousSignificant(text, offset);
    // Unlike `previous`, this does not skip white space: the zero tests below need the '0' to
    // touch the byte.
    const int adjacent = offset > 0 ? text.ByteAt(offset - 1) : -1;
    // Must stay ahead of the "expected end of input" test below, since "unexpected end of input"
    // contains that phrase too.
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
    // For 012 with the offset at the 1, this must come before the missing comma test, which would
    // accept the digit as the start of a new value.
    if (IsDigit(byte) && adjacent == '0') return "JSON numbers take no leading zero";
    if (Contains(reason, "object key") && byte > 0 && (std::isalpha(byte) || byte == '_')) {
        return "a member's name is a string in double quotes, as in \"frame\"";
    }
    if (Contains(reason, "expected end of input")) return "a curve file holds one JSON object: remove what follows it";
    // A closing bracket was expected but a value begins, as in [1 2], so the separator is what is
    // lacking.
    if ((Contains(reason, "expected '}'") || Contains(reason, "expected ']'")) && StartsValue(byte)) {
        return "a ',' is missing before it";
    }
    if (Contains(reason, "ill-formed UTF-8")) return "a curve file is UTF-8 text: save it as UTF-8";
    return {};
}

}  // namespace

SyntaxMessage DescribeSyntaxError(const ReadText& text, uint64_t offset, const std::string& what) {
    // These checks come before the parser's message is looked at, and the empty one comes first
    // because no byte exists to inspect.
    if (text.Size() == 0) return {"the input is empty", "a curve file holds a JSON object, at least {\"keys\": []}"};
    if (IsProjectFile(text)) {
        return {"a project file, not a curve file",
                "show, check and blocks read project files; `envhost show FILE` prints its envelopes as curve files"};
    }
    if (text.ByteAt(offset) == 0) {
        return {"a zero byte, which JSON text cannot hold", "is it a binary file? A curve file is JSON text"};
    }
    const std::string parserText = ParserText(what);
    // The second text is empty when no hint applies.
    return {Reworded(text, offset, parserText), Hint(text, offset, parserText)};
}

}  // namespace envhost
