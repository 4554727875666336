/*
 * Turns JSON curve text into a Curve with its keys in ascending frame order, and a Curve back into
 * text. Text from a file or standard input goes through ParseCurve, which parses it, checks the
 * members through a Reader and then sorts the keys. Bad text is refused with an InputError that
 * names the input, so a caller gets a whole curve or none. FormatCurve does no such checks and
 * writes the keys in the order they stand.
 */
#include "tools/envhost/CurveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/envhost/FloatText.h"
#include "tools/envhost/ToolError.h"

namespace envhost {
namespace {

// Floats are parsed straight into 32-bit floats (strtof), so that each number is rounded once.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

const char* KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::binary: return "binary data";
        default: return "a number";
    }
}

// Reads checked members out of a parsed document. It holds only the source name for its messages;
// a failed check throws through Fail, so a value that comes back has passed and callers need no
// test of their own.
class Reader {
public:
    explicit Reader(std::string sourceName) : source(std::move(sourceName)) {}

    // With `where` as "key 3" the message reads "a.json: key 3: reason"; an empty `where`, used
    // for the document itself, gives "a.json: reason".
    [[noreturn]] void Fail(const std::string& where, const std::string& reason) const {
        throw InputError(source + ": " + where + (where.empty() ? "" : ": ") + reason);
    }

    // The fallback is returned only for an absent optional member. A member that is present must
    // be a number, so null is refused rather than read as the default.
    float Number(const Json& object, const char* name, const std::string& where, bool required, float fallback) const {
        const auto it = object.find(name);
        if (it == object.end()) {
            if (required) Fail(where, std::string("\"") + name + "\" is missing");
            return fallback;
        }
        if (!it->is_number()) Fail(where, std::string("\"") + name + "\" is not a number (found " + KindOf(*it) + ")");
        const float value = it->get<float>();
        if (!std::isfinite(value)) Fail(where, std::string("\"") + name + "\" is beyond the range of a float");
        return value;
    }

    uint8_t Type(const Json& object, const char* name, const std::string& where, bool required,
                 uint8_t fallback) const {
        const auto it = object.find(name);
        if (it == object.end()) {
            if (required) Fail(where, std::string("\"") + name + "\" is missing");
            return fallback;
        }
        if (!it->is_string()) Fail(where, std::string("\"") + name + "\" is not a string (found " + KindOf(*it) + ")");
        const auto code = TypeCode(it->get<std::string>());
        if (!code) {
            Fail(where,
                 "unknown type \"" + it->get<std::string>() + "\" (expected \"constant\", \"linear\" or \"hermite\")");
        }
        return *code;
    }

    // Without this, a misspelt optional member such as "tensoin" would go unnoticed and the
    // default of 0 be used in its place.
    void OnlyMembers(const Json& object, std::initializer_list<const char*> names, const std::string& where) const {
        for (const auto& member : object.items()) {
            const bool known =
                std::any_of(names.begin(), names.end(), [&](const char* n) { return member.key() == n; });
            if (!known) Fail(where, "unknown member \"" + member.key() + "\"");
        }
    }

    CurveKey Key(const Json& item, size_t index) const {
        const std::string where = "key " + std::to_string(index);
        if (!item.is_object()) Fail(where, std::string("is not an object (found ") + KindOf(item) + ")");
        OnlyMembers(item, {"frame", "value", "type", "tension", "bias", "continuity"}, where);
        CurveKey key;
        key.frame = Number(item, "frame", where, true, 0.0f);
        key.value = Number(item, "value", where, true, 0.0f);
        key.type = Type(item, "type", where, true, kHermite);
        // Refused rather than dropped: FormatCurve writes no TCB components for these keys, so a
        // value given here would vanish on the next write.
        if (key.type != kHermite) {
            for (const char* name : {"tension", "bias", "continuity"}) {
                if (item.contains(name)) Fail(where, std::string("\"") + name + "\" belongs to hermite keys only");
            }
        }
        key.tension = Number(item, "tension", where, false, 0.0f);
        key.bias = Number(item, "bias", where, false, 0.0f);
        key.continuity = Number(item, "continuity", where, false, 0.0f);
        return key;
    }

private:
    std::string source;
};

// The reason of a parse error without the library's prefix and its own position text.
std::string ParseReason(std::string what) {
    if (const size_t bracket = what.find("] "); !what.empty() && what.front() == '[' && bracket != std::string::npos) {
        what.erase(0, bracket + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    }
    return what;
}

// The whole of a regular file. It is opened without blocking, so that a FIFO without a writer
// is refused instead of waiting in open(), and then read with plain blocking reads.
std::string ReadRegularFile(const std::string& path) {
    int fd;
    do {
        // O_NOCTTY keeps a terminal given as the path from becoming the controlling terminal of
        // the process before it is refused below.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw InputError("cannot open curve file '" + path + "'");
    // Closes the descriptor before throwing. The failed system calls below all end here, so the
    // code after a call to fail is not reached.
    const auto fail = [&](const std::string& reason) {
        ::close(fd);
        throw InputError("cannot read curve file '" + path + "'" + reason);
    };
    struct stat info {};
    // The check is on the open descriptor, not the path, so the file that is checked is the file
    // that is read.
    if (::fstat(fd, &info) != 0) fail("");
    if (!S_ISREG(info.st_mode))
        fail(S_ISDIR(info.st_mode) ? ": " + std::string(std::strerror(EISDIR)) : ": not a regular file");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail("");
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("");
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

TextPosition PositionOf(const std::string& text, size_t offset) {
    TextPosition position;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

Curve ParseCurve(const std::string& text, const std::string& source) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // error.byte counts the bytes read, the offending one included.
        const TextPosition at = PositionOf(text, error.byte > 0 ? error.byte - 1 : 0);
        throw InputError(source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                         ParseReason(error.what()));
    } catch (const Json::out_of_range& error) {
        // A number beyond the range of a float; the library names it but not where it is, so
        // the position is that of its first occurrence.
        const std::string what = error.what();
        // The library quotes the number in its message, so the text between the first and the last
        // quote, such as 1e39, is what is searched for. If it is not found, the message names the
        // source alone.
        const size_t open = what.find('\'');
        const size_t close = what.rfind('\'');
        std::string where = source;
        if (open != std::string::npos && close > open) {
            const size_t offset = text.find(what.substr(open + 1, close - open - 1));
            if (offset != std::string::npos) {
                const TextPosition at = PositionOf(text, offset);
                where += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
            }
        }
        throw InputError(where + ": " + ParseReason(what) + ", beyond the range of a float");
    }
    const Reader reader(source);
    if (!document.is_object())
        reader.Fail("", std::string("the curve is not a JSON object (found ") + KindOf(document) + ")");
    reader.OnlyMembers(document, {"insertType", "timer", "keys"}, "");

    Curve curve;
    curve.insertType = reader.Type(document, "insertType", "", false, kHermite);
    if (const auto timer = document.find("timer"); timer != document.end()) {
        if (!timer->is_string())
            reader.Fail("", std::string("\"timer\" is not a string (found ") + KindOf(*timer) + ")");
        if (timer->get<std::string>().empty()) reader.Fail("", "\"timer\" is empty");
        // JSON can spell a zero character as an escape. The module's loader ends a timer name at
        // its first zero byte, so a name that holds one would be cut there when loaded.
        if (timer->get<std::string>().find('\0') != std::string::npos)
            reader.Fail("", "\"timer\" holds a zero character");
        curve.timer = timer->get<std::string>();
    }
    const auto keys = document.find("keys");
    if (keys == document.end()) reader.Fail("", "\"keys\" is missing");
    if (!keys->is_array()) reader.Fail("", std::string("\"keys\" is not an array (found ") + KindOf(*keys) + ")");

    std::vector<CurveKey> read;
    read.reserve(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) read.push_back(reader.Key((*keys)[i], i));

    // Sorted by frame; a repeated frame names both keys by their index in the file.
    std::vector<size_t> order(read.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The sort moves indexes, so that messages can still name a key by its place in the file. It
    // is stable: with frames 10, 0, 10 the order is 1, 0, 2, and the error says that key 2 repeats
    // the frame of key 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return read[a].frame < read[b].frame; });
    // Equal frames are neighbours after the sort, so comparing neighbours finds the repeats. The
    // test is on values, so 0 and -0 count as one frame.
    for (size_t i = 1; i < order.size(); ++i) {
        if (read[order[i - 1]].frame == read[order[i]].frame) {
            reader.Fail("key " + std::to_string(order[i]), "frame " + FormatFloat(read[order[i]].frame) +
                                                               " repeats the frame of key " +
                                                               std::to_string(order[i - 1]));
        }
    }
    curve.keys.reserve(read.size());
    for (size_t index : order) curve.keys.push_back(read[index]);
    return curve;
}

Curve ReadCurveFile(const std::string& path) {
    std::string text;
    if (path == "-") {
        // Takes the bytes as they are, whitespace included. Unlike a named file, standard input
        // may be a pipe. A file that is itself named "-" can be given as "./-".
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return ParseCurve(text, "<stdin>");
    }
    return ParseCurve(ReadRegularFile(path), path);
}

std::string FormatCurve(const Curve& curve) {
    // Invalid UTF-8 is written as the replacement character; the library's default handler would
    // throw instead.
    auto quoted = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    std::string out;
    out += "{\n  \"insertType\": " + quoted(TypeName(curve.insertType)) + ",\n";
    if (curve.timer) out += "  \"timer\": " + quoted(*curve.timer) + ",\n";
    if (curve.keys.empty()) return out + "  \"keys\": []\n}\n";
    out += "  \"keys\": [\n";
    for (size_t i = 0; i < curve.keys.size(); ++i) {
        const CurveKey& key = curve.keys[i];
        out += "    {\"frame\": " + FormatFloat(key.frame) + ", \"value\": " + FormatFloat(key.value) +
               ", \"type\": " + quoted(TypeName(key.type));
        if (key.type == kHermite) {
            out += ", \"tension\": " + FormatFloat(key.tension) + ", \"bias\": " + FormatFloat(key.bias) +
                   ", \"continuity\": " + FormatFloat(key.continuity);
        }
        out += i + 1 < curve.keys.size() ? "},\n" : "}\n";
    }
    return out + "  ]\n}\n";
}

}  // namespace envhost
