// Float text for a standard library without floating-point <charconv> (libc++ 13, as
// emscripten has it): the same texts as std::to_chars and std::from_chars give for a float,
// built on snprintf and strtof.
#pragma once

#include <cstddef>
#include <string_view>

namespace envhost {

// The shortest text that reads back as the finite `value`, in the form std::to_chars(first,
// last, value) chooses (fixed or scientific, whichever is shorter; fixed on a tie). Answers
// its length; `buffer` holds at least 32 bytes.
size_t ShortestFloatText(char* buffer, float value);

// Reads the whole text as std::from_chars does a float in the general format: no leading
// space, sign '+' or hexadecimal. False when the text is not all one number; a number out of
// range comes back as infinity or zero.
bool ReadFloatText(std::string_view text, float& value);

}  // namespace envhost
