#include "curvelib/interchange/GltfJson.h"

#include <algorithm>
#include <array>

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

// "SOURCE:LINE:COLUMN" of the byte at the offset, lines and columns counted from 1.
std::string Where(std::string_view text, size_t offset, const std::string& source) {
    const std::string_view before = text.substr(0, offset);
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    const size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return source + ":" + std::to_string(line) + ":" + std::to_string(column);
}

class KeptDocument {
public:
    explicit KeptDocument(size_t budget) : left(budget) {}

    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 1 && event == Json::parse_event_t::key) {
            keeping = IsKeptGltfMember(parsed.get_ref<const std::string&>());
            if (keeping) Spend(kMemberCost);
            return keeping;
        }
        if (depth == 0 || !keeping) return true;  // the root itself, or inside a member let go
        switch (event) {
            case Json::parse_event_t::key: Spend(kMemberCost + parsed.get_ref<const std::string&>().size()); break;
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start: Spend(kContainerCost); break;
            case Json::parse_event_t::value:
                Spend(kValueCost + (parsed.is_string() ? parsed.get_ref<const std::string&>().size() : 0));
                break;
            default: break;
        }
        return true;
    }

private:
    void Spend(size_t bytes) {
        if (bytes > left) throw BudgetSpent{};
        left -= bytes;
    }

    size_t left;
    bool keeping = false;
};

}  // namespace

bool IsKeptGltfMember(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kKept = {"asset",     "extensionsRequired", "animations",
                                                              "accessors", "bufferViews",        "buffers"};
    return std::find(kKept.begin(), kKept.end(), name) != kKept.end();
}

Json ParseGltfJson(std::string_view text, const std::string& source, size_t budget) {
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos) {
        throw InputError(Where(text, zero, source) + ": a zero byte in the asset's JSON");
    }
    Json json;
    try {
        KeptDocument kept(budget);
        json = Json::parse(text.begin(), text.end(), std::ref(kept));
    } catch (const BudgetSpent&) {
        throw InputError(source + ": the asset's animation data takes more memory than envhost gives an asset of " +
                         std::to_string(text.size()) + " bytes of JSON");
    } catch (const Json::parse_error& error) {
        // error.byte counts the bytes read, the offending one included.
        const size_t offset = std::min<size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
        throw InputError(Where(text, offset, source) + ": the asset's JSON does not parse");
    } catch (const Json::exception&) {
        throw InputError(source + ": the asset's JSON holds a number beyond the range of a double");
    }
    if (!json.is_object()) throw InputError(source + ": the asset's JSON is not an object");
    return json;
}

}  // namespace envhost
