#pragma once

#include <optional>
#include <string>

namespace fnd {

// The whole text as a finite number (strtod's forms), or none: no white space, nothing after it.
std::optional<double> finiteNumber(const std::string& text);

} // namespace fnd
