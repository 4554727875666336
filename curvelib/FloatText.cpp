/*
 * Turns floats into text and back through to_chars and from_chars, or through the fallback
 * header's functions where the library lacks them. Decimal text comes from FormatFloatTo, with
 * FloatTextCache as a table in front of it. Reading goes through Parse, which records whether the
 * whole text is a number and how it fits a float; the public functions turn that record into a
 * value or a reason, so both rest on one judgement.
 */
#include "curvelib/FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if !defined(__cpp_lib_to_chars)
#include "curvelib/CharconvFallback.h"
#endif

namespace envhost {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A word such as "inf" or "nan" spells no digits.
bool HasDigit(std::string_view text) {
    for (char c : text) {
        if (IsDigit(c)) return true;
    }
    return false;
}

// A digit other than 0 before the exponent.
bool HasNonzeroDigit(std::string_view text) {
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

// The text as from_chars reads it: the sign '+' is taken off, which from_chars refuses.
std::string_view WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

#if defined(__cpp_lib_to_chars)
// The rounded value of a number that from_chars finds out of range, from strtof, which
// answers infinity or zero for it (both round correctly).
float RoundedOutOfRange(std::string_view text) {
    // strtof needs a terminated string, which a view does not promise.
    const std::string copy(text);
    return std::strtof(copy.c_str(), nullptr);
}
#endif

}  // namespace

size_t FormatFloatTo(char* buffer, float value) {
    const auto put = [&](const char* text) {
        const size_t length = std::strlen(text);
        std::copy(text, text + length, buffer);
        return length;
    };
    if (std::isnan(value)) return put("nan");
    if (std::isinf(value)) return put(value > 0 ? "inf" : "-inf");
    if (value == 0.0f && std::signbit(value)) return put("-0.0");
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(buffer, buffer + kFloatTextCapacity, value);
    return static_cast<size_t>(result.ptr - buffer);
#else
    return ShortestFloatText(buffer, value);
#endif
}

size_t FloatTextCache::Format(char* buffer, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The top 10 bits of the product pick one of 1024 slots, so the shift of 22 has to change with
    // kEntries. A colliding float overwrites the slot.
    Entry& entry = entries[(bits * 0x9E3779B1u) >> 22];
    // An untouched entry has bits 0, the pattern of 0.0, so only the size test keeps a first 0.0
    // from matching it and coming out as empty text. Comparing bits also tells -0.0 from 0.0 and
    // lets a NaN match itself.
    if (entry.size == 0 || entry.bits != bits) {
        char text[kFloatTextCapacity];
        const size_t size = FormatFloatTo(text, value);
        // Text longer than an entry holds goes straight to the caller and leaves the slot as it
        // was.
        if (size > kLongest) {
            std::memcpy(buffer, text, size);
            return size;
        }
        entry.bits = bits;
        entry.size = static_cast<uint8_t>(size);
        std::memcpy(entry.text, text, size);
    }
    std::memcpy(buffer, entry.text, entry.size);
    return entry.size;
}

std::string FormatFloat(float value) {
    char buffer[kFloatTextCapacity];
    return std::string(buffer, FormatFloatTo(buffer, value));
}

FloatFit FitOf(float rounded, std::string_view text) {
    // "1e40" rounds to infinity and has digits, so it is too large, while the word "inf" has none
    // and fits. Likewise "1e-50" is too small, but "0e5" is a true zero because its 5 stands after
    // the e.
    if (std::isinf(rounded) && HasDigit(text)) return FloatFit::kTooLarge;
    if (rounded == 0.0f && HasNonzeroDigit(text)) return FloatFit::kTooSmall;
    return FloatFit::kFits;
}

std::string MisfitReason(FloatFit fit) {
    switch (fit) {
        case FloatFit::kTooLarge:
            return "is beyond the range of a float (the largest is " + FormatFloat(std::numeric_limits<float>::max()) +
                   ")";
        case FloatFit::kTooSmall:
            return "is too small for a float: it is not zero but would round to 0 (the smallest is " +
                   FormatFloat(std::numeric_limits<float>::denorm_min()) + ")";
        case FloatFit::kFits: break;
    }
    return {};
}

namespace {

struct Parsed {
    bool number = false;  // the whole text spells a number or one of the words
    float value = 0.0f;
    FloatFit fit = FloatFit::kFits;
};

Parsed Parse(std::string_view text) {
    const std::string_view digits = WithoutPlus(text);
    Parsed parsed;
    // from_chars would take the rest of "+-5" as -5, so a second sign after the removed plus is
    // refused here.
    if (digits.empty() || (digits.size() < text.size() && (digits.front() == '-' || digits.front() == '+'))) {
        return parsed;
    }
#if defined(__cpp_lib_to_chars)
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, parsed.value);
    if (result.ptr != end || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) return parsed;
    // from_chars leaves the value untouched when it is out of range, so the infinity or zero that
    // FitOf judges has to be supplied here.
    if (result.ec == std::errc::result_out_of_range) parsed.value = RoundedOutOfRange(digits);
#else
    if (!ReadFloatText(digits, parsed.value)) return parsed;
#endif
    parsed.number = true;
    parsed.fit = FitOf(parsed.value, digits);
    return parsed;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) {
    const Parsed parsed = Parse(text);
    if (!parsed.number || parsed.fit != FloatFit::kFits) return std::nullopt;
    return parsed.value;
}

std::string ParseFloatProblem(std::string_view text) {
    const Parsed parsed = Parse(text);
    if (!parsed.number) return "is not a number";
    return MisfitReason(parsed.fit);
}

std::optional<float> ParseFiniteFloat(std::string_view text) {
    const std::optional<float> number = ParseFloat(text);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::string FiniteFloatProblem(std::string_view text) {
    const Parsed parsed = Parse(text);
    // Tested before ParseFloatProblem, which has no complaint about "nan" or "inf" and would
    // answer empty.
    if (parsed.number && parsed.fit == FloatFit::kFits && !std::isfinite(parsed.value)) return "is not a finite number";
    return ParseFloatProblem(text);
}

// The bits are copied, not converted: 1.0 gives "3F800000".
std::string FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", bits);
    return buffer;
}

}  // namespace envhost
