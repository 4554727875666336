// Floats as text: the shortest decimal that reads back to the same float, and the one rule by
// which the tool reads a number, from a curve file or from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envelope/BlockBytes.h"

namespace envhost {

// The shortest decimal form that reads back to exactly this float ("0.1", "10", "1e+20");
// negative zero is "-0.0" so that a JSON reader keeps its sign; "nan", "inf" and "-inf" for
// the values that are not numbers.
std::string FormatFloat(float value);
// The same text written into a buffer of at least kFloatTextCapacity bytes; answers its length.
inline constexpr size_t kFloatTextCapacity = 32;
size_t FormatFloatTo(char* buffer, float value);

// FormatFloatTo with a memory of the floats it wrote last: a curve's TCB components, and many of
// its values, repeat, and formatting a float costs more than finding its text again. The text
// is FormatFloatTo's, bit for bit.
class FloatTextCache {
public:
    size_t Format(char* buffer, float value);

private:
    static constexpr size_t kEntries = 1024;
    static constexpr size_t kLongest = 16;  // the longest text of a float, "-1.17549435e-38", fits
    struct Entry {
        uint32_t bits = 0;
        uint8_t size = 0;  // 0: empty
        char text[kLongest];
    };
    Entry entries[kEntries];
};

// How a number fares as a float. A number is rounded once to the nearest float, the sign of a
// zero kept however it is written ("-0", "-0.0", "-0e5"). It is refused when it rounds beyond
// the largest float, and when it is not zero but rounds to zero: either would silently stand
// for another number.
enum class FloatFit {
    kFits,
    kTooLarge,  // rounds to infinity
    kTooSmall,  // not zero, rounds to zero
};

// The fit of a decimal number (JSON's form or the command line's) that was rounded to
// `rounded`, as a correctly rounding reader such as strtof answers it.
FloatFit FitOf(float rounded, std::string_view text);

// Why the number does not fit, as a phrase to follow it: "is beyond the range of a float (the
// largest is 3.4028235e+38)".
std::string MisfitReason(FloatFit fit);

// The float that the whole text spells, by the rule above: a decimal number with an optional
// sign and exponent, or one of the words "nan", "inf", "infinity" (with a sign, any case) for
// the values that are not numbers. Nothing for any other text, trailing characters included,
// and for a number that does not fit.
std::optional<float> ParseFloat(std::string_view text);

// Why ParseFloat refuses the text, as a phrase that follows it ("is not a number", "is beyond
// the range of a float ..."); empty when it does not.
std::string ParseFloatProblem(std::string_view text);

// A number as the command line's options and CSV cells take one: ParseFloat's rule, and finite
// ("nan" and "inf" are refused).
std::optional<float> ParseFiniteFloat(std::string_view text);
// Why ParseFiniteFloat refuses the text, as a phrase that follows it: ParseFloatProblem's, or
// "is not a finite number" for a word of a value that is no number; empty when it does not.
std::string FiniteFloatProblem(std::string_view text);

// The float's bits as eight hex digits, for inspection of stored data.
std::string FloatBits(float value);

// The little-endian float that stored data holds at the offset, decoded as the module decodes
// it; the caller checks the bounds.
inline float FloatAt(const std::vector<uint8_t>& data, size_t offset) { return block_bytes::GetFloat(&data[offset]); }

}  // namespace envhost
