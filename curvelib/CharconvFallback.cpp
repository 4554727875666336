#include "curvelib/CharconvFallback.h"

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

// The `count` significant digits of |value| rounded to nearest.
Decimal Rounded(float value, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, std::fabs(static_cast<double>(value)));
    Decimal decimal;
    const char* e = std::strchr(text, 'e');
    for (const char* c = text; c < e; ++c) {
        if (*c != '.') decimal.digits += *c;
    }
    decimal.exponent = std::atoi(e + 1);
    return decimal;
}

double ValueOf(const Decimal& decimal) {
    const std::string text = decimal.digits + "e" + std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr);
}

bool ReadsBackAs(const Decimal& decimal, float value) {
    const std::string text = decimal.digits + "e" + std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
    return std::strtof(text.c_str(), nullptr) == std::fabs(value);
}

// The decimal one unit in the last place away, keeping the count of digits.
bool Step(Decimal& decimal, int direction) {
    std::string& d = decimal.digits;
    int i = static_cast<int>(d.size()) - 1;
    if (direction > 0) {
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i < 0) return false;
        ++d[i];
    } else {
        while (i >= 0 && d[i] == '0') d[i--] = '9';
        if (i < 0) return false;
        --d[i];
    }
    return d[0] != '0';
}

// The shortest decimal that reads back as the value, the nearest to it among those.
Decimal Shortest(float value) {
    for (int count = 1; count < 9; ++count) {
        const Decimal nearest = Rounded(value, count);
        Decimal best;
        double bestDistance = INFINITY;
        for (int direction : {0, -1, 1}) {
            Decimal candidate = nearest;
            if (direction != 0 && !Step(candidate, direction)) continue;
            if (!ReadsBackAs(candidate, value)) continue;
            const double distance = std::fabs(ValueOf(candidate) - std::fabs(static_cast<double>(value)));
            if (distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        if (!best.digits.empty()) return best;
    }
    return Rounded(value, 9);
}

std::string Fixed(const Decimal& decimal) {
    const std::string& d = decimal.digits;
    const int size = static_cast<int>(d.size());
    if (decimal.exponent < 0) return "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') + d;
    if (size <= decimal.exponent + 1) return d + std::string(static_cast<size_t>(decimal.exponent + 1 - size), '0');
    return d.substr(0, static_cast<size_t>(decimal.exponent) + 1) + "." + d.substr(static_cast<size_t>(decimal.exponent) + 1);
}

std::string Scientific(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
    char exponent[8];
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
        const std::string fixed = Fixed(decimal);
        const std::string scientific = Scientific(decimal);
        text = fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (std::signbit(value)) text.insert(text.begin(), '-');
    std::memcpy(buffer, text.data(), text.size());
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
