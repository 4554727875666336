// What a JSON syntax error in a curve file means for its writer: the parser's reason made
// readable, and a hint for the usual slips (a comment, a comma after the last item, single
// quotes, NaN, a missing comma, a project file or a binary file given as a curve file).
#pragma once

#include <cstdint>
#include <string>

#include "curvelib/ReadText.h"

namespace envhost {

struct SyntaxMessage {
    std::string reason;
    std::string hint;  // empty when there is none
};

// The message for the parser's error `what` (nlohmann-json's exception text) at the byte at
// `offset` of the text.
SyntaxMessage DescribeSyntaxError(const ReadText& text, uint64_t offset, const std::string& what);

}  // namespace envhost
