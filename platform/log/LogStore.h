#pragma once

#include "platform/log/Entry.h"

#include <string>
#include <vector>

namespace oslog {

// The stored system log: each entry goes to standard error and to the log file in the container
// (Library/Logs/system.log; the file follows the container when its home changes), and the most
// recent entries are kept in memory for reading back. Using the log once also routes fatal errors
// into it as fault entries. Safe from any thread.
class LogStore {
public:
    static void append(Entry entry);

    // The kept entries, oldest first (the newest: at most maxKeptEntries, their messages together at
    // most maxKeptBytes), and clearing them.
    static std::vector<Entry> entries();
    static void clear();
    static constexpr size_t maxKeptEntries = 10000;
    static constexpr size_t maxKeptBytes = size_t(8) << 20;

    // Where the log file of the current container is.
    static std::string filePath();

    // Routes fnd::fatalError into the log as a fault entry (subsystem: the main bundle's identifier,
    // else the program's name; category "Fatal"), and fnd::reportProblem as an error entry under its
    // category. Done by the first append; the program calls it at start so that a fatal error or a
    // damaged file met before any log call is recorded too.
    static void installFatalErrorHook();
};

} // namespace oslog
