#pragma once

#include "platform/log/Arg.h"
#include "platform/log/Format.h"
#include "platform/log/Level.h"
#include "platform/log/LogStore.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace oslog {

// A handle of the unified system log for one subsystem and category; cheap to make for each call.
// Formats are constant texts (see Format.h); private values are redacted in the stored log.
// Safe from any thread.
class Log {
public:
    Log(std::string subsystem, std::string category)
        : m_subsystem(std::move(subsystem)), m_category(std::move(category)) {}

    const std::string& subsystem() const { return m_subsystem; }
    const std::string& category() const { return m_category; }

    template <typename... Args> void log(Level level, std::string_view format, const Args&... args) const {
        const Arg list[] = {Arg(args)..., Arg("")};
        write(level, format, std::span<const Arg>(list, sizeof...(Args)));
    }
    void write(Level level, std::string_view format, std::span<const Arg> args) const;

private:
    std::string m_subsystem;
    std::string m_category;
};

} // namespace oslog
