// How the tool reports an error that ends it, on standard error: "envhost: error: WHAT", then
// "envhost: hint: HOW" when there is a hint. Text from the input in them is escaped
// (TextEscape.h). Nothing here allocates, so that running out of memory is reported as well.
#pragma once

#include <ostream>

namespace envhost {

void ReportError(std::ostream& out, const char* what, const char* hint) noexcept;
void ReportOutOfMemory(std::ostream& out) noexcept;

}  // namespace envhost
