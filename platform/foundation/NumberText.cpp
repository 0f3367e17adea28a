/*
 * Parses the whole string as a finite double with strtod, refusing empty text, trailing
 * characters, infinities and NaN.
 */
#include "platform/foundation/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace fnd {

std::optional<double> finiteNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace fnd
