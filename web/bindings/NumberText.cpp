/*
 * Prints a float with one significant digit, then more, until strtof returns the same value: 0.25f
 * gives "0.2", then "0.25".
 */
#include "web/bindings/NumberText.h"

#include <cstdio>
#include <cstdlib>

namespace web {

std::string NumberText(float value) {
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // Nine digits suffice for every finite float. NaN equals nothing, so it runs all nine
        // rounds and keeps the last text.
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace web
