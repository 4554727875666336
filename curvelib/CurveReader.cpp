#include "curvelib/CurveReader.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include <nlohmann/json.hpp>

#include "curvelib/FloatText.h"
#include "curvelib/ReadText.h"
#include "curvelib/SyntaxHints.h"
#include "curvelib/TcbRange.h"
#include "curvelib/TextEscape.h"
#include "curvelib/ToolError.h"
#include "host/Tov_Channel.h"

namespace envhost {
namespace {

// Numbers with a fraction or an exponent are parsed straight into 32-bit floats (strtof), so
// that each is rounded once; integers come as 64-bit integers and are converted once.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The shortest text of a key: {"frame":0,"value":0,"type":"linear"}.
constexpr uint64_t kShortestKeyText = 37;

// JSON's whitespace, and what separates a member's name from its value or one item from the
// next: skipped to find where a value starts.
constexpr const char* kBetweenTokens = " \t\n\r:,";

enum class Member : uint8_t {
    kName,
    kInsertType,
    kTimer,
    kKeys,
    kFrame,
    kValue,
    kType,
    kTension,
    kBias,
    kContinuity,
    kCount,
};
constexpr size_t kMembers = static_cast<size_t>(Member::kCount);
constexpr std::string_view kMemberNames[kMembers] = {"name",  "insertType", "timer",   "keys", "frame",
                                                     "value", "type",       "tension", "bias", "continuity"};
constexpr Member kCurveMembers[] = {Member::kName, Member::kInsertType, Member::kTimer, Member::kKeys};
constexpr Member kKeyMembers[] = {Member::kFrame,   Member::kValue, Member::kType,
                                  Member::kTension, Member::kBias,  Member::kContinuity};

std::string_view NameOf(Member member) { return kMemberNames[static_cast<size_t>(member)]; }
std::string Quoted(Member member) { return "\"" + std::string(NameOf(member)) + "\""; }

bool IsNumberMember(Member member) {
    return member == Member::kFrame || member == Member::kValue || member == Member::kTension ||
           member == Member::kBias || member == Member::kContinuity;
}
bool IsTcbMember(Member member) {
    return member == Member::kTension || member == Member::kBias || member == Member::kContinuity;
}

// The member that the name spells, if any; which of them an object may have is the caller's.
std::optional<Member> MemberNamed(std::string_view name) {
    // By length first: this runs for every member of every key.
    switch (name.size()) {
        case 4:
            if (name == "type") return Member::kType;
            if (name == "bias") return Member::kBias;
            if (name == "keys") return Member::kKeys;
            if (name == "name") return Member::kName;
            break;
        case 5:
            if (name == "frame") return Member::kFrame;
            if (name == "value") return Member::kValue;
            if (name == "timer") return Member::kTimer;
            break;
        case 7:
            if (name == "tension") return Member::kTension;
            break;
        case 10:
            if (name == "continuity") return Member::kContinuity;
            if (name == "insertType") return Member::kInsertType;
            break;
        default: break;
    }
    return std::nullopt;
}

bool IsKeyMember(Member member) { return member >= Member::kFrame; }

// The number of single-byte edits between two short names, to suggest the near one.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The length of the token that a parse error names as unexpected, or 1. The parser's text of
// the last token is that token only for strings and numbers (it holds no escapes then: a
// control character in it would have been the lexer's error); the other tokens' lengths are
// known from their names.
size_t UnexpectedTokenLength(const char* what, const std::string& lastToken) {
    const char* unexpected = std::strstr(what, "unexpected ");
    if (unexpected == nullptr || std::strstr(what, "; last read: ") != nullptr) return 1;
    const std::string_view token(unexpected + std::strlen("unexpected "));
    if (token.rfind("string literal", 0) == 0 || token.rfind("number literal", 0) == 0) {
        return std::max<size_t>(lastToken.size(), 1);
    }
    if (token.rfind("true literal", 0) == 0 || token.rfind("null literal", 0) == 0) return 4;
    if (token.rfind("false literal", 0) == 0) return 5;
    return 1;
}

// What a curve file says, read event by event. A handler answers false to stop the parse at
// the first error, which it keeps.
class CurveHandler {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Room is made at once for as many keys as `expectedSize` bytes can hold, so that the keys
    // are not moved while they are read.
    CurveHandler(const ReadText& readText, uint64_t expectedSize) : text(readText) {
        keys.reserve(static_cast<size_t>(expectedSize / kShortestKeyText + 1));
    }

    bool null() { return Scalar("null"); }
    bool boolean(bool) { return Scalar("a boolean"); }
    bool binary(binary_t&) { return Scalar("binary data"); }
    bool string(string_t& value) {
        if (depth == Depth::kCurve || depth == Depth::kKey) {
            if (member == Member::kType || member == Member::kInsertType) return TypeName(value);
            if (member == Member::kTimer || member == Member::kName) return NameText(value);
        }
        if (IsNumberMember(member) && depth == Depth::kKey) {
            for (const char* word : {"NaN", "nan", "Infinity", "inf", "-Infinity", "-inf"}) {
                if (value == word) {
                    return Fail(ValueStart(),
                                Quoted(member) + " is not a number (found the string " + QuotedText(value) + ")",
                                "JSON has no NaN or infinity: a curve holds finite numbers");
                }
            }
        }
        return Scalar("a string");
    }
    // A negative integer comes here, a non-negative one to number_unsigned: "-0" is the
    // integer 0 here, and keeps its sign.
    bool number_integer(number_integer_t value) { return Number(value == 0 ? -0.0f : static_cast<float>(value)); }
    bool number_unsigned(number_unsigned_t value) { return Number(static_cast<float>(value)); }
    bool number_float(number_float_t value, const string_t& digits) {
        const FloatFit fit = FitOf(value, digits);
        if (fit != FloatFit::kFits && depth == Depth::kKey && IsNumberMember(member)) {
            return Fail(ValueStart(), Quoted(member) + " " + digits + " " + MisfitReason(fit));
        }
        return Number(value);
    }

    bool start_object(std::size_t) {
        if (depth == Depth::kDocument) {
            depth = Depth::kCurve;
            objectStart = lastEnd;
            return Done();
        }
        if (depth == Depth::kKeys) {
            depth = Depth::kKey;
            current = CurveKey();
            keyStart = lastEnd;
            keySeen = 0;
            return Done();
        }
        return Scalar("an object");
    }
    bool end_object() {
        if (depth == Depth::kKey) {
            depth = Depth::kKeys;
            member = Member::kKeys;
            return EndKey() && Done();
        }
        depth = Depth::kEnded;
        if ((curveSeen & Bit(Member::kKeys)) == 0) {
            return Fail(Start(objectStart), "\"keys\" is missing", "a curve file holds at least {\"keys\": []}");
        }
        return Done();
    }
    bool start_array(std::size_t) {
        if (depth == Depth::kCurve && member == Member::kKeys) {
            depth = Depth::kKeys;
            return Done();
        }
        if (depth == Depth::kDocument) {
            return Fail(ValueStart(), "the curve is not a JSON object (found an array)",
                        "is it `envhost show` of several envelopes? `envhost show FILE --record N` prints one");
        }
        return Scalar("an array");
    }
    bool end_array() {
        depth = Depth::kCurve;
        return Done();
    }
    bool key(string_t& name) {
        const bool inKey = depth == Depth::kKey;
        const std::optional<Member> found = MemberNamed(name);
        if (!found || IsKeyMember(*found) != inKey) {
            const Member* begin = inKey ? std::begin(kKeyMembers) : std::begin(kCurveMembers);
            const Member* end = inKey ? std::end(kKeyMembers) : std::end(kCurveMembers);
            return Fail(Start(lastEnd), "unknown member " + QuotedText(name), UnknownMemberHint(name, begin, end));
        }
        member = *found;
        unsigned& seen = inKey ? keySeen : curveSeen;
        uint64_t* before = inKey ? keyMemberAt : curveMemberAt;
        const size_t index = static_cast<size_t>(member);
        if ((seen & Bit(member)) != 0) {
            return Fail(Start(lastEnd),
                        Quoted(member) + " appears twice (first at " + Where(Start(before[index])) + ")",
                        "name each member once: the last one would silently replace the others");
        }
        seen |= Bit(member);
        before[index] = lastEnd;
        return Done();
    }

    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& exception) {
        if (exception.id == 406) {
            // A number beyond the float range: the position is just after it.
            const uint64_t at = position >= lastToken.size() ? position - lastToken.size() : 0;
            if (IsNumberMember(member) && depth == Depth::kKey) {
                return Fail(at, Quoted(member) + " " + lastToken + " " + MisfitReason(FloatFit::kTooLarge));
            }
            return Scalar("a number", at);
        }
        // The position counts the bytes read, the offending one included; the message points
        // at the start of a token that the parser did not expect.
        uint64_t at = position > 0 ? position - 1 : 0;
        if (text.ByteAt(at) != 0) at -= std::min<uint64_t>(at, UnexpectedTokenLength(exception.what(), lastToken) - 1);
        SyntaxMessage message = DescribeSyntaxError(text, at, exception.what());
        inSyntax = true;
        return Fail(at, message.reason, message.hint);
    }

    // The first error, if any.
    struct Error {
        uint64_t offset = 0;
        std::optional<size_t> keyIndex;  // the key it is about
        std::string reason;
        std::string hint;
    };
    const std::optional<Error>& Failed() const { return error; }
    // The keys in file order; whether they came in ascending frame order.
    std::vector<CurveKey>& Keys() { return keys; }
    bool Ascending() const { return ascending; }
    Curve& Result() { return curve; }

    // The first TCB component outside the usual range, and how many there are in all.
    struct Unusual {
        uint64_t offset = 0;
        size_t keyIndex = 0;
        Member member = Member::kTension;
        float value = 0.0f;
    };
    const std::optional<Unusual>& FirstUnusual() const { return firstUnusual; }
    size_t UnusualCount() const { return unusualCount; }

private:
    enum class Depth : uint8_t { kDocument, kCurve, kKeys, kKey, kEnded };

    static unsigned Bit(Member member) { return 1u << static_cast<unsigned>(member); }

    // Every event ends here, so that the next one knows where the text after it starts.
    bool Done() {
        lastEnd = text.Offset();
        return true;
    }
    // Where the token after a raw offset (the end of an event's text) starts.
    uint64_t Start(uint64_t raw) const { return text.Skip(raw, kBetweenTokens); }
    uint64_t ValueStart() const { return Start(lastEnd); }
    std::string Where(uint64_t offset) const {
        const TextPosition at = text.PositionOf(offset);
        return std::to_string(at.line) + ":" + std::to_string(at.column);
    }

    bool Fail(uint64_t offset, std::string reason, std::string hint = {}) {
        Error failure;
        failure.offset = offset;
        if (depth == Depth::kKey || (depth == Depth::kKeys && !inSyntax)) failure.keyIndex = keyIndex;
        failure.reason = std::move(reason);
        failure.hint = std::move(hint);
        error = std::move(failure);
        return false;
    }

    // A value of the kind found where it does not belong.
    bool Scalar(const char* kind) { return Scalar(kind, ValueStart()); }
    bool Scalar(const char* kind, uint64_t at) {
        switch (depth) {
            case Depth::kDocument:
                return Fail(at, std::string("the curve is not a JSON object (found ") + kind + ")",
                            "a curve file holds a JSON object, at least {\"keys\": []}");
            case Depth::kKeys: return Fail(at, std::string("is not an object (found ") + kind + ")");
            default: break;
        }
        const char* wanted = member == Member::kKeys ? "an array" : IsNumberMember(member) ? "a number" : "a string";
        return Fail(at, Quoted(member) + " is not " + wanted + " (found " + kind + ")");
    }

    bool Number(float value) {
        if (depth != Depth::kKey || !IsNumberMember(member)) return Scalar("a number");
        switch (member) {
            case Member::kFrame: current.frame = value; break;
            case Member::kValue: current.value = value; break;
            case Member::kTension: current.tension = value; break;
            case Member::kBias: current.bias = value; break;
            default: current.continuity = value; break;
        }
        if (IsTcbMember(member) && IsUnusualTcb(value)) {
            if (!firstUnusual) firstUnusual = Unusual{ValueStart(), keyIndex, member, value};
            ++unusualCount;
        }
        return Done();
    }

    bool TypeName(const std::string& name) {
        const auto code = TypeCode(name);
        if (!code) {
            return Fail(ValueStart(), Quoted(member) + ": unknown type " + QuotedText(name) +
                                          " (expected \"constant\", \"linear\" or \"hermite\")");
        }
        if (member == Member::kType) {
            current.type = *code;
        } else {
            curve.insertType = *code;
        }
        return Done();
    }

    bool NameText(std::string& name) {
        if (name.empty()) {
            return Fail(ValueStart(), Quoted(member) + " is empty",
                        member == Member::kTimer ? "leave \"timer\" out for an envelope without a timer"
                                                 : "leave \"name\" out for the channel's own name");
        }
        if (name.find('\0') != std::string::npos) {
            return Fail(ValueStart(), Quoted(member) + " holds a zero character (\\u0000)",
                        "the name is kept as a C string, which ends at a zero character");
        }
        if (member == Member::kName) {
            if (name.size() > Tov_Channel::kMaxNameLength) {
                return Fail(ValueStart(), "\"name\" is " + std::to_string(name.size()) + " bytes long, more than the " +
                                              std::to_string(Tov_Channel::kMaxNameLength) + " of a channel's name");
            }
            curve.name = std::move(name);
        } else {
            curve.timer = std::move(name);
        }
        return Done();
    }

    bool EndKey() {
        for (Member required : {Member::kFrame, Member::kValue, Member::kType}) {
            if ((keySeen & Bit(required)) == 0) {
                return Fail(Start(keyStart), Quoted(required) + " is missing",
                            "a key has \"frame\", \"value\" and \"type\"");
            }
        }
        if (current.type != kHermite) {
            for (Member tcb : {Member::kTension, Member::kBias, Member::kContinuity}) {
                if ((keySeen & Bit(tcb)) != 0) {
                    return Fail(Start(keyMemberAt[static_cast<size_t>(tcb)]),
                                Quoted(tcb) + " belongs to hermite keys only (this key is " +
                                    envhost::TypeName(current.type) + ")",
                                "remove it, or make the key \"hermite\"");
                }
            }
        }
        if (!keys.empty()) {
            const float before = keys.back().frame;
            if (current.frame == before) {
                return Fail(Start(keyStart),
                            "frame " + FormatFloat(current.frame) + " repeats the frame of key " +
                                std::to_string(keyIndex - 1) + " (at " + Where(Start(previousKeyStart)) + ")",
                            "two keys cannot share a frame (0 and -0 are the same frame)");
            }
            if (current.frame < before) ascending = false;
        }
        keys.push_back(current);
        previousKeyStart = keyStart;
        ++keyIndex;
        return true;
    }

    static std::string UnknownMemberHint(std::string_view name, const Member* begin, const Member* end) {
        std::string hint;
        for (const Member* m = begin; m != end; ++m) {
            if (EditDistance(name, NameOf(*m)) <= 2) {
                hint = "did you mean " + Quoted(*m) + "? ";
                break;
            }
        }
        if (begin == std::begin(kKeyMembers)) {
            return hint +
                   "A key has \"frame\", \"value\" and \"type\", and a hermite key may have \"tension\", \"bias\" "
                   "and \"continuity\"";
        }
        return hint + "A curve has \"keys\", and may have \"name\", \"insertType\" and \"timer\"";
    }

    const ReadText& text;
    Curve curve;  // all but the keys
    std::vector<CurveKey> keys;
    Depth depth = Depth::kDocument;
    Member member = Member::kKeys;  // whose value comes next
    // Offsets of where an event's text ended, the start of the next token after them.
    uint64_t lastEnd = 0;  // the last event's
    uint64_t objectStart = 0;
    unsigned curveSeen = 0;
    uint64_t curveMemberAt[kMembers] = {};
    CurveKey current;  // the key being read
    size_t keyIndex = 0;
    uint64_t keyStart = 0;
    uint64_t previousKeyStart = 0;
    unsigned keySeen = 0;
    uint64_t keyMemberAt[kMembers] = {};
    bool ascending = true;
    bool inSyntax = false;
    std::optional<Error> error;
    std::optional<Unusual> firstUnusual;
    size_t unusualCount = 0;
};

// A second pass over the kept text: where key objects start, by their index in the file.
class KeyFinder : public nlohmann::json_sax<Json> {
public:
    KeyFinder(const ReadText& readText, size_t first, size_t second) : text(readText), wanted{first, second} {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override {
        if (++depth == 3) {
            // Nothing is read ahead of a '{': it is the byte just taken.
            const uint64_t at = text.Offset() - 1;
            if (count == wanted[0]) found[0] = at;
            if (count == wanted[1]) found[1] = at;
            ++count;
        }
        return true;
    }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    uint64_t Found(size_t which) const { return found[which]; }

private:
    const ReadText& text;
    size_t wanted[2];
    uint64_t found[2] = {};
    size_t depth = 0;
    size_t count = 0;
};

bool Parse(ReadText& text, CurveHandler& handler) {
    return Json::sax_parse(ReadTextIterator(&text), ReadTextIterator(&text), &handler,
                           nlohmann::json::input_format_t::json, true, false);
}

class Reader {
public:
    Reader(ByteSource& bytes, std::string sourceName)
        : text(bytes), source(std::move(sourceName)), expectedSize(bytes.SizeHint()) {}

    [[noreturn]] void Fail(uint64_t offset, std::optional<size_t> keyIndex, const std::string& reason,
                           const std::string& hint) const {
        const TextPosition at = text.PositionOf(offset);
        std::string message = source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
        if (keyIndex) message += "key " + std::to_string(*keyIndex) + ": ";
        throw InputError(message + reason, hint);
    }

    Curve Read(std::ostream& warnings) {
        CurveHandler handler(text, expectedSize);
        const bool parsed = Parse(text, handler);
        if (const auto& error = handler.Failed()) Fail(error->offset, error->keyIndex, error->reason, error->hint);
        if (!parsed) Fail(text.Offset(), std::nullopt, "the JSON text cannot be read", {});
        // The parser takes a zero byte for the end of the text: whatever follows is refused.
        if (!text.Ended()) {
            Fail(text.Offset() - 1, std::nullopt, "a zero byte after the curve's JSON text",
                 "a curve file holds one JSON object and nothing after it");
        }
        // The warning is written once the curve is known to be sound, and its position is
        // found while the text is there.
        const std::string warning = Warning(handler);
        Curve curve = std::move(handler.Result());
        curve.keys = InFrameOrder(handler.Keys(), handler.Ascending());
        text.Release();
        for (const std::string& note : {warning, ValueSpanWarning(curve.keys, source)}) {
            if (note.empty()) continue;
            WriteEscaped(warnings, note);
            warnings << "\n";
        }
        return curve;
    }

private:
    // The keys sorted by frame; a repeated frame names both keys by their index in the file and
    // their position, found in a second pass.
    std::vector<CurveKey> InFrameOrder(std::vector<CurveKey>& keys, bool ascending) {
        if (ascending) return std::move(keys);
        // Each key as one integer that sorts by frame, then by index in the file: the float's
        // bits made to order as unsigned integers, -0 taken as 0 (the same frame), and the
        // index below them. Frames are finite: JSON holds no NaN.
        std::vector<uint64_t> order(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const float frame = keys[i].frame == 0.0f ? 0.0f : keys[i].frame;
            uint32_t bits = 0;
            std::memcpy(&bits, &frame, sizeof bits);
            bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
            order[i] = static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(i);
        }
        std::sort(order.begin(), order.end());
        const auto indexOf = [](uint64_t entry) { return static_cast<size_t>(entry & 0xFFFFFFFFu); };
        for (size_t i = 1; i < order.size(); ++i) {
            if ((order[i - 1] >> 32) == (order[i] >> 32)) {
                const size_t first = indexOf(order[i - 1]);
                const size_t repeat = indexOf(order[i]);
                text.Rewind();
                KeyFinder finder(text, first, repeat);
                Json::sax_parse(ReadTextIterator(&text), ReadTextIterator(&text), &finder);
                Fail(finder.Found(1), repeat,
                     "frame " + FormatFloat(keys[repeat].frame) + " repeats the frame of key " + std::to_string(first) +
                         " (at " + Where(finder.Found(0)) + ")",
                     "two keys cannot share a frame (0 and -0 are the same frame)");
            }
        }
        text.Release();
        std::vector<CurveKey> sorted;
        sorted.reserve(keys.size());
        for (uint64_t entry : order) sorted.push_back(keys[indexOf(entry)]);
        keys = std::vector<CurveKey>();
        return sorted;
    }

    std::string Warning(const CurveHandler& handler) const {
        const auto& unusual = handler.FirstUnusual();
        if (!unusual) return {};
        return UnusualTcbWarning(source + ":" + Where(unusual->offset), unusual->keyIndex,
                                 std::string(NameOf(unusual->member)).c_str(), unusual->value, handler.UnusualCount());
    }

    std::string Where(uint64_t offset) const {
        const TextPosition at = text.PositionOf(offset);
        return std::to_string(at.line) + ":" + std::to_string(at.column);
    }

    ReadText text;
    std::string source;
    uint64_t expectedSize;
};

}  // namespace

Curve ReadCurve(ByteSource& bytes, const std::string& source, std::ostream& warnings) {
    return Reader(bytes, source).Read(warnings);
}

}  // namespace envhost
