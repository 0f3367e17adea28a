#pragma once

#include <string_view>

namespace oslog {

// The unified log's types, lowest to highest.
enum class Level { defaultLevel, info, debug, error, fault };

// "Default", "Info", "Debug", "Error", "Fault".
std::string_view levelName(Level level);

} // namespace oslog
