// Text from outside (the command line, file names, names in files) as it goes into a message:
// control characters and bytes that are not UTF-8 written as escapes (TextEscape.h: \u001B,
// \xFF), so that they never reach the terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace envhost {

std::string Printable(const std::string& text);

// A cell of a table read (a CSV's) as messages quote it: in single quotes, control characters
// as '?', and cut to its first 40 bytes and "..." when longer, so that one long cell cannot
// flood the message.
std::string QuotedCell(std::string_view cell);

}  // namespace envhost
