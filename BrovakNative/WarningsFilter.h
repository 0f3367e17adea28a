#pragma once

#include <optional>
#include <string_view>

// How loudly a running app's scripts may warn; handed to them as text.
enum class WarningsFilter { all, partial, none };

// The case whose text is exactly `rawValue` (case-sensitive), or nothing.
std::optional<WarningsFilter> warningsFilterFromRawValue(std::string_view rawValue);
std::string_view rawValue(WarningsFilter filter);
