/*
 * Splits text into runs that pass unchanged and short escapes for bytes that must not appear raw,
 * handing both to a callback in order. One loop serves all three public functions: two append the
 * pieces to a string, the third writes them straight to a stream. Each step first measures the
 * UTF-8 sequence at the current position, and that length decides between escaping and passing.
 */
#include "curvelib/TextEscape.h"

#include <cstdint>
#include <cstdio>

namespace envhost {
namespace {

// The length of the valid UTF-8 sequence at the start of the text, or 0.
size_t Utf8Length(std::string_view text) {
    // Past the end this reads as 0, which is below every continuation range, so a sequence cut off
    // by the end of the text counts as invalid.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
    const uint8_t lead = byte(0);
    const auto continuation = [&](size_t i, uint8_t low, uint8_t high) { return byte(i) >= low && byte(i) <= high; };
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const uint8_t high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Calls emit with the pieces of the escaped text; `quoting` also escapes '"' and '\'.
template <typename Emit>
void Escape(std::string_view text, bool quoting, Emit&& emit) {
    size_t plain = 0;  // start of the run of bytes that pass as they are
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const size_t length = Utf8Length(text.substr(i));
        char escape[8] = {};
        if (length == 0) {
            // An invalid byte is escaped alone and the scan resumes at the next one, so a broken
            // sequence cannot swallow valid text after it.
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
        } else if (length == 2 && c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<uint8_t>(text[i + 1]));
        } else if (quoting && (c == '"' || c == '\\')) {
            escape[0] = '\\';
            escape[1] = static_cast<char>(c);
        } else {
            i += length;
            continue;
        }
        emit(text.substr(plain, i - plain));
        emit(std::string_view(escape));
        i += length == 0 ? 1 : length;
        plain = i;
    }
    emit(text.substr(plain));
}

}  // namespace

std::string QuotedText(std::string_view text) {
    std::string quoted = "\"";
    Escape(text, true, [&](std::string_view piece) { quoted.append(piece.data(), piece.size()); });
    return quoted + "\"";
}

std::string EscapedText(std::string_view text) {
    std::string escaped;
    Escape(text, false, [&](std::string_view piece) { escaped.append(piece.data(), piece.size()); });
    return escaped;
}

void WriteEscaped(std::ostream& out, std::string_view text) {
    Escape(text, false,
           [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
}

}  // namespace envhost
