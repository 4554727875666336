#include "curvelib/MessageText.h"

#include "curvelib/TextEscape.h"

namespace envhost {

std::string Printable(const std::string& text) { return EscapedText(text); }

}  // namespace envhost
