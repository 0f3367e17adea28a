#pragma once

#include "platform/log/Arg.h"
#include "platform/log/Level.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

// A log format fixed when the program is built: only a literal (or another constant) converts to it.
struct LogFormat {
    consteval LogFormat(const char* format) : text(format) {}
    std::string_view text;
};

// The system's front to the unified system log: entries go under the application's bundle
// identifier as subsystem and this logger's category. Immutable once made; usable from any thread.
class Logger {
public:
    static constexpr const char* defaultLogCategory = "Default";

    static std::shared_ptr<Logger> create(std::string category = defaultLogCategory);

    const std::string& logCategory() const { return m_logCategory; }

    // `default` is a keyword here, hence the trailing underscore.
    template <typename... Args>
    requires(sizeof...(Args) <= 2) void default_(LogFormat format, const Args&... args) const {
        log(oslog::Level::defaultLevel, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) <= 2) void info(LogFormat format, const Args&... args) const {
        log(oslog::Level::info, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) <= 2) void debug(LogFormat format, const Args&... args) const {
        log(oslog::Level::debug, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) <= 2) void error(LogFormat format, const Args&... args) const {
        log(oslog::Level::error, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) <= 2) void fault(LogFormat format, const Args&... args) const {
        log(oslog::Level::fault, format, args...);
    }

private:
    explicit Logger(std::string category) : m_logCategory(std::move(category)) {}

    template <typename... Args> void log(oslog::Level level, LogFormat format, const Args&... args) const {
        const oslog::Arg list[] = {oslog::Arg(args)..., oslog::Arg("")};
        write(level, format.text, std::span<const oslog::Arg>(list, sizeof...(Args)));
    }
    void write(oslog::Level level, std::string_view format, std::span<const oslog::Arg> args) const;
    // The application's bundle identifier, read once; its absence ends the program.
    static const std::string& subsystem();

    const std::string m_logCategory;
};
