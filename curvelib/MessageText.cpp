/*
 * Makes outside text fit for a message: Printable escapes it whole, QuotedCell masks and shortens
 * it.
 */
#include "curvelib/MessageText.h"

#include "curvelib/TextEscape.h"

namespace envhost {

std::string Printable(const std::string& text) { return EscapedText(text); }

std::string QuotedCell(std::string_view cell) {
    constexpr size_t kLongest = 40;
    std::string text(cell.substr(0, kLongest));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
    }
    // A 40-byte cell is quoted whole; a 41-byte one loses its last byte.
    return "'" + text + (cell.size() > kLongest ? "...'" : "'");
}

}  // namespace envhost
