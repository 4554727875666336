#include "curvelib/interchange/GltfJson.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "curvelib/TextEscape.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

using Json = nlohmann::json;

// What a kept value costs in the document, about: the value itself with its share of a
// growing array, a member's node with its name, a string's text, and a container, which costs
// far more than its own allocation (an array of empty arrays takes some 150 bytes each, as
// measured under an address-space limit).
constexpr size_t kValueCost = 32;
constexpr size_t kContainerCost = 160;
constexpr size_t kMemberCost = 64;

// Thrown from the parser's callback when the budget is spent. The partly built document is
// then within the budget, and freeing it takes a small share of that.
struct BudgetSpent {};
// Thrown from the handler for a member named twice in one kept object.
struct DuplicateMember {
    std::string name;
};

// A string of the text, taken out of it before it is parsed: the parser's lexer would hold it
// twice while it reads it, each copy grown by doubling, so that one long string (a data URI)
// took three to four times its size beside the text.
struct TakenString {
    size_t index;   // among the text's strings, keys included, from 0
    size_t at;      // where its characters stood in the text without them
    size_t length;  // how many there were
    std::string text;
};

// Strings shorter than this cost the lexer no more than a constant.
constexpr size_t kLongString = size_t{64} << 10;

// Takes the long strings out of the text, moving the rest up so that each is left as "", and
// answers the text's new size. Only strings of printable ASCII without escapes are taken: their
// text is their value, and "" in their place is as valid as they were. No line ends are taken,
// so the lines of the text stay as they were.
size_t TakeLongStrings(char* text, size_t size, std::vector<TakenString>& taken) {
    size_t kept = 0;
    for (size_t index = 0, at = 0; at < size;) {
        const char c = text[at];
        text[kept++] = text[at++];
        if (c != '"') continue;
        const size_t start = at;
        bool plain = true;
        for (; at < size && text[at] != '"'; ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            plain = plain && byte >= 0x20 && byte < 0x7F && byte != '\\';
            if (byte == '\\') ++at;
        }
        at = std::min(at, size);
        if (plain && at < size && at - start >= kLongString) {
            taken.push_back({index, kept, at - start, std::string(text + start, at - start)});
        } else {
            std::memmove(text + kept, text + start, at - start);
            kept += at - start;
        }
        if (at < size) text[kept++] = text[at++];  // the closing quote
        ++index;
    }
    return kept;
}

// The offset in the text as it was of an offset in the text with the long strings taken out.
size_t OffsetBefore(const std::vector<TakenString>& taken, size_t offset) {
    size_t original = offset;
    for (const TakenString& string : taken) original += string.at <= offset ? string.length : 0;
    return original;
}

// Builds the document from the parser's events, keeping the kept members of the top-level
// object and charging each kept value to the budget. It holds the open containers of the kept
// members (the library's own builder would rescan a container each time a child closes, to
// drop discarded values, which makes long arrays quadratic); a value inside a member let go
// is only counted through. The root's members only are kept: an array at the root keeps
// nothing.
class KeptDocument {
public:
    KeptDocument(size_t budget, std::vector<TakenString>& longStrings, Json& document,
                 std::vector<Json*>& openContainers)
        : left(budget), taken(longStrings), root(document), open(openContainers) {}

    bool null() { return Value(Json(nullptr), 0); }
    bool boolean(bool value) { return Value(Json(value), 0); }
    bool number_integer(Json::number_integer_t value) { return Value(Json(value), 0); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(Json(value), 0); }
    bool number_float(Json::number_float_t value, const std::string& /*text*/) { return Value(Json(value), 0); }
    bool string(std::string& value) {
        Restore(value);
        const size_t size = value.size();
        return Value(Json(std::move(value)), size);
    }
    bool binary(Json::binary_t& /*value*/) { return true; }  // never in JSON text
    bool start_object(size_t /*elements*/) { return Open(Json::value_t::object); }
    bool start_array(size_t /*elements*/) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& name) {
        Restore(name);
        if (skipped > 0) return true;
        if (open.size() == 1) {
            if (!IsKeptGltfMember(name)) {
                // A curve file's keys are let go, their name kept, so that the refusal can say
                // what the input is.
                if (name == kCurveKeysMember && !open.back()->contains(name)) (*open.back())[name] = nullptr;
                skipNext = true;
                return true;
            }
            Spend(kMemberCost);
        } else {
            Spend(kMemberCost + name.size());
        }
        if (open.back()->contains(name)) throw DuplicateMember{name};
        slot = &(*open.back())[name];
        return true;
    }

    bool parse_error(size_t position, const std::string& /*token*/, const nlohmann::detail::exception& error) {
        errorPosition = position;
        outOfRange = error.id == kOutOfRangeNumber;
        return false;
    }

    size_t errorPosition = 0;
    bool outOfRange = false;

private:
    static constexpr int kOutOfRangeNumber = 406;

    // The string, the parser's `count`-th, taken out of the text before it was parsed, if it was
    // (TakeLongStrings); the strings are counted in the order of the text, as the parser reads them.
    void Restore(std::string& text) {
        const size_t index = count++;
        if (next < taken.size() && taken[next].index == index) text = std::move(taken[next++].text);
    }

    bool Value(Json&& value, size_t textSize) {
        if (Skipping()) return true;
        if (open.empty()) {
            root = std::move(value);
            return true;
        }
        Spend(kValueCost + textSize);
        Place(std::move(value));
        return true;
    }

    bool Open(Json::value_t type) {
        if (Skipping()) {
            ++skipped;
            return true;
        }
        if (open.empty()) {
            root = Json(type);
            if (type == Json::value_t::array)
                skipped = 1;
            else
                open.push_back(&root);
            return true;
        }
        Spend(kContainerCost);
        open.push_back(Place(Json(type)));
        return true;
    }

    bool Close() {
        if (skipped > 0)
            --skipped;
        else
            open.pop_back();
        return true;
    }

    // Whether the value that starts now is dropped: inside a dropped value, or a dropped member.
    bool Skipping() {
        if (skipped > 0) return true;
        if (!skipNext) return false;
        skipNext = false;
        return true;
    }

    Json* Place(Json&& value) {
        Json& parent = *open.back();
        if (parent.is_object()) {
            *slot = std::move(value);
            return slot;
        }
        auto& elements = parent.get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        return &elements.back();
    }

    void Spend(size_t bytes) {
        if (bytes > left) throw BudgetSpent{};
        left -= bytes;
    }

    size_t left;
    std::vector<TakenString>& taken;
    size_t next = 0;   // the first string of `taken` not yet restored
    size_t count = 0;  // the strings the parser has given
    Json& root;
    std::vector<Json*>& open;
    Json* slot = nullptr;  // the member that the next value of an open object fills
    size_t skipped = 0;    // how deep the parser is inside a dropped value
    bool skipNext = false;
};

// "SOURCE:LINE:COLUMN" of the byte at the offset, lines and columns counted from 1, in the text
// as it was before the strings `taken` were taken out of it.
std::string Where(std::string_view text, size_t offset, const std::string& source,
                  const std::vector<TakenString>& taken = {}) {
    const std::string_view before = text.substr(0, offset);
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    const size_t first = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const size_t column = OffsetBefore(taken, offset) - OffsetBefore(taken, first) + 1;
    return source + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Whether the value holds elements or members.
bool IsFilled(const Json& value) { return value.is_structured() && !value.empty(); }

}  // namespace

bool IsKeptGltfMember(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kKept = {"asset",     "extensionsRequired", "animations",
                                                              "accessors", "bufferViews",        "buffers"};
    return std::find(kKept.begin(), kKept.end(), name) != kKept.end();
}

void DismantleGltfJson(Json& document, std::vector<Json*>& path) noexcept {
    path.clear();
    Json* node = &document;
    for (;;) {
        auto* const elements = node->get_ptr<Json::array_t*>();
        auto* const members = node->get_ptr<Json::object_t*>();
        Json* const last = elements != nullptr && !elements->empty() ? &elements->back()
                           : members != nullptr && !members->empty() ? &std::prev(members->end())->second
                                                                     : nullptr;
        if (last != nullptr && IsFilled(*last) && path.size() < path.capacity()) {
            path.push_back(node);  // within the capacity, which the deepest path fits: no allocation
            node = last;
        } else if (last != nullptr && elements != nullptr) {
            elements->pop_back();
        } else if (last != nullptr) {
            members->erase(std::prev(members->end()));
        } else if (path.empty()) {
            return;
        } else {
            node = path.back();
            path.pop_back();
        }
    }
}

Json ParseGltfJson(char* text, size_t size, const std::string& source, size_t budget, std::vector<Json*>& path) {
    const std::string_view whole(text, size);
    if (const size_t zero = whole.find('\0'); zero != std::string_view::npos) {
        throw InputError(Where(whole, zero, source) + ": a zero byte in the asset's JSON");
    }
    std::vector<TakenString> taken;
    const std::string_view parsedText(text, TakeLongStrings(text, size, taken));
    Json json;
    KeptDocument kept(budget, taken, json, path);
    bool parsed = false;
    bool spent = false;
    try {
        parsed = Json::sax_parse(parsedText.begin(), parsedText.end(), &kept);
    } catch (const BudgetSpent&) {
        spent = true;
    } catch (const DuplicateMember& duplicate) {
        DismantleGltfJson(json, path);
        json = Json();
        throw InputError(source + ": the member " + QuotedText(duplicate.name) +
                         " appears twice in one object of the asset's JSON; a member is named once");
    } catch (...) {
        DismantleGltfJson(json, path);  // out of memory: the destructor must not need more
        throw;
    }
    if (spent || !parsed) {
        DismantleGltfJson(json, path);
        json = Json();
    }
    if (spent) {
        throw InputError(source + ": the asset's animation data takes more memory than envhost gives an asset of " +
                         std::to_string(whole.size()) + " bytes of JSON");
    }
    if (!parsed && kept.outOfRange) {
        throw InputError(source + ": the asset's JSON holds a number beyond the range of a double");
    }
    if (!parsed) {
        // The position counts the bytes read, the offending one included.
        const size_t offset = std::min<size_t>(kept.errorPosition > 0 ? kept.errorPosition - 1 : 0, parsedText.size());
        throw InputError(Where(parsedText, offset, source, taken) + ": the asset's JSON does not parse");
    }
    if (!json.is_object()) throw InputError(source + ": the asset's JSON is not an object");
    return json;
}

}  // namespace envhost
