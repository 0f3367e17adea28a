#pragma once

#include "platform/log/Arg.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oslog {

// The plain console log: "<date> <time> <process>[<pid>] <message>" lines on standard error, every
// value in clear (privacy markers are accepted and ignored). The messages are kept in memory so tests
// can read them back. Safe from any thread.
class ConsoleLog {
public:
    static void write(std::string_view format, std::span<const Arg> args);

    // The kept messages (without the line's prefix), oldest first, and clearing them. The newest are
    // kept: at most maxKeptMessages of them, together at most maxKeptBytes.
    static std::vector<std::string> messages();
    static void clear();
    static constexpr size_t maxKeptMessages = 10000;
    static constexpr size_t maxKeptBytes = size_t(8) << 20;
};

template <typename... Args> void consoleLog(std::string_view format, const Args&... args) {
    const Arg list[] = {Arg(args)..., Arg("")};
    ConsoleLog::write(format, std::span<const Arg>(list, sizeof...(Args)));
}

} // namespace oslog
