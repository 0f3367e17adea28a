#pragma once

#include "platform/log/Level.h"

#include <chrono>
#include <string>

namespace oslog {

// One entry of the stored log, with its message as stored (private values redacted).
struct Entry {
    std::string subsystem;
    std::string category;
    Level level = Level::defaultLevel;
    std::chrono::system_clock::time_point time;
    std::string message;
};

} // namespace oslog
