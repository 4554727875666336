// Text from the input, made safe to show: a control character or a byte that is not UTF-8
// reaches the terminal as an escape, never raw (an ESC in a member name would otherwise drive
// the terminal).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace envhost {

// The text in double quotes with JSON's escapes for '"', '\' and the control characters
// (C0, DEL and the C1 range, as \u001B), and each byte that is not part of valid UTF-8 as
// \xFF: a member name or a type name in a message.
std::string QuotedText(std::string_view text);

// The text with its control characters and the bytes that are not valid UTF-8 escaped as
// above (no quotes added, '"' and '\' as they are).
std::string EscapedText(std::string_view text);

// Writes the text with its control characters and the bytes that are not valid UTF-8 escaped
// as above, the rest as it is. It allocates nothing, so that it can report running out of
// memory.
void WriteEscaped(std::ostream& out, std::string_view text);

}  // namespace envhost
