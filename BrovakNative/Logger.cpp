/*
 * Creates loggers and sends each entry to the system log, under the bundle identifier (read once
 * for the whole process) as subsystem and the logger's category.
 */
#include "BrovakNative/Logger.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/log/Log.h"

std::shared_ptr<Logger> Logger::create(std::string category) {
    return std::shared_ptr<Logger>(new Logger(std::move(category)));
}

const std::string& Logger::subsystem() {
    // Initialised on first use, once, as C++ guarantees for statics. A missing identifier
    // therefore ends the program at the first write, not when a logger is created.
    static const std::string identifier = [] {
        auto id = fnd::Bundle::main()->bundleIdentifier();
        if (!id)
            fnd::fatalError("The application has no bundle identifier");
        return *id;
    }();
    return identifier;
}

void Logger::write(oslog::Level level, std::string_view format, std::span<const oslog::Arg> args) const {
    // A fresh handle per call, as the log expects of short-lived writers.
    oslog::Log(subsystem(), m_logCategory).write(level, format, args);
}
