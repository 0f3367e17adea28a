/*
 * Maps each log level to its display name.
 */
#include "platform/log/Level.h"

namespace oslog {

std::string_view levelName(Level level) {
    switch (level) {
    case Level::defaultLevel:
        return "Default";
    case Level::info:
        return "Info";
    case Level::debug:
        return "Debug";
    case Level::error:
        return "Error";
    case Level::fault:
        return "Fault";
    }
    // Fallback for a value outside the enumerators, such as one cast from an out-of-range integer.
    return "Default";
}

} // namespace oslog
