#include "curvelib/CharconvFallback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace envhost {
namespace {

// A decimal as digits (no sign, the first not 0) and the exponent of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact decimal of |value| (a float has at most 112 significant digits), without
// trailing zeros.
Decimal Exact(float value) {
    char text[160];
    std::snprintf(text, sizeof text, "%.120e", std::fabs(static_cast<double>(value)));
    Decimal decimal;
    const char* e = std::strchr(text, 'e');
    for (const char* c = text; c < e; ++c) {
        if (*c != '.') decimal.digits += *c;
    }
    decimal.exponent = std::atoi(e + 1);
    decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
    return decimal;
}

bool ReadsBackAs(const Decimal& decimal, float value) {
    const int shift = decimal.exponent - static_cast<int>(decimal.digits.size()) + 1;
    const std::string text = decimal.digits + "e" + std::to_string(shift);
    return std::strtof(text.c_str(), nullptr) == std::fabs(value);
}

// The decimal one unit in the last place above; 99 becomes 10 with the exponent one higher.
Decimal Above(Decimal decimal) {
    std::string& d = decimal.digits;
    size_t i = d.size();
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) {
        d.insert(d.begin(), '1');
        d.pop_back();
        ++decimal.exponent;
    } else {
        ++d[i - 1];
    }
    return decimal;
}

// The shortest decimal that reads back as the value; of two such, the nearer to it, and on a
// tie the one with an even last digit, as to_chars chooses.
Decimal Shortest(float value) {
    Decimal exact = Exact(value);
    for (size_t count = 1; count < exact.digits.size(); ++count) {
        const Decimal below{exact.digits.substr(0, count), exact.exponent};
        const Decimal above = Above(below);
        const bool belowReads = ReadsBackAs(below, value);
        const bool aboveReads = ReadsBackAs(above, value);
        if (!belowReads && !aboveReads) continue;
        if (belowReads != aboveReads) return belowReads ? below : above;
        // Both read back: the digits cut off say which is nearer.
        const std::string rest = exact.digits.substr(count);
        if (rest == "5") return (below.digits.back() - '0') % 2 == 0 ? below : above;
        return rest[0] >= '5' ? above : below;
    }
    return exact;
}

// The fixed form of the decimal; a whole number is written with its exact digits, as
// to_chars writes it, rather than with the shortest digits padded by zeros.
std::string Fixed(const Decimal& decimal, float value) {
    const std::string& d = decimal.digits;
    const int size = static_cast<int>(d.size());
    if (decimal.exponent < 0) return "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') + d;
    if (size <= decimal.exponent + 1) {
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        return whole;
    }
    return d.substr(0, static_cast<size_t>(decimal.exponent) + 1) + "." +
           d.substr(static_cast<size_t>(decimal.exponent) + 1);
}

std::string Scientific(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
    return text + exponent;
}

}  // namespace

size_t ShortestFloatText(char* buffer, float value) {
    std::string text;
    if (value == 0.0f) {
        text = "0";
    } else {
        const Decimal decimal = Shortest(value);
        const std::string fixed = Fixed(decimal, value);
        const std::string scientific = Scientific(decimal);
        text = fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (std::signbit(value)) text.insert(text.begin(), '-');
    std::copy(text.begin(), text.end(), buffer);
    return text.size();
}

bool ReadFloatText(std::string_view text, float& value) {
    if (text.empty() || text.front() == '+' || text.find_first_of("xX \t\n\v\f\r") != std::string_view::npos) {
        return false;
    }
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

}  // namespace envhost
