// Text from outside (the command line, file names, names in files) as it goes into a message:
// control characters and bytes that are not UTF-8 written as escapes (TextEscape.h: \u001B,
// \xFF), so that they never reach the terminal raw.
#pragma once

#include <string>

namespace envhost {

std::string Printable(const std::string& text);

}  // namespace envhost
