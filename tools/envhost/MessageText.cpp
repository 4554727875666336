/*
 * Readies text for messages by passing it through `EscapedText`.
 */
#include "tools/envhost/MessageText.h"

#include "tools/envhost/TextEscape.h"

namespace envhost {

std::string Printable(const std::string& text) { return EscapedText(text); }

}  // namespace envhost
