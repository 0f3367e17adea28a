#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The platform's "whitespaces" set: the character tabulation and every Unicode space separator
// (general category Zs). Line breaks are not in it. Works on UTF-8 text.
std::string trimmingWhitespaces(std::string_view text);

} // namespace fnd
