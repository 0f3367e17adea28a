/*
 * Turns one log call into a stored entry with the handle's subsystem and category, the level and
 * the current time, renders the message with private values redacted, and passes the entry to
 * LogStore.
 */
#include "platform/log/Log.h"

namespace oslog {

void Log::write(Level level, std::string_view format, std::span<const Arg> args) const {
    Entry entry;
    entry.subsystem = m_subsystem;
    entry.category = m_category;
    entry.level = level;
    entry.time = std::chrono::system_clock::now();
    entry.message = Format::render(format, args, Format::Privacy::redact);
    LogStore::append(std::move(entry));
}

} // namespace oslog
