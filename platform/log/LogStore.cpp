/*
 * Keeps the system log. Each appended entry becomes one line with time, process, pid, level,
 * subsystem and category, which is written to standard error and to the container's log file and
 * kept in a bounded in-memory queue. All of this happens under the mutex of a store that is never
 * destroyed. The file is reopened whenever the container's path changes, and the first append
 * installs hooks that turn fatal errors and reported problems into entries through the same
 * append.
 */
#include "platform/log/LogStore.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/ProblemReport.h"

#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace oslog {

namespace {

struct Store {
    std::mutex mutex;
    std::deque<Entry> entries;
    // Counts only the messages' bytes, not the full lines.
    size_t bytes = 0; // of the kept entries' messages
    std::FILE* file = nullptr;
    // The path the open file belongs to; each append compares it with the current path to notice a
    // moved container.
    std::string openPath;
};

Store& store() {
    static Store* s = new Store; // outlives every static destructor, so late log calls still work
    return *s;
}

std::string processName() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("orvitane") : exe.filename().string();
}

std::string timeText(std::chrono::system_clock::time_point time) {
    const auto since = time.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const long millis =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char buffer[64];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    char out[80];
    // %.*s uses strftime's count, so a failed strftime (n = 0) leaves only ".mmm".
    std::snprintf(out, sizeof out, "%.*s.%03ld", static_cast<int>(n), buffer, millis);
    return out;
}

std::string lineOf(const Entry& entry) {
    // The process name is read once; the pid is read for every line.
    static const std::string process = processName();
    return timeText(entry.time) + " " + process + "[" + std::to_string(::getpid()) + "] <" +
           std::string(levelName(entry.level)) + "> [" + entry.subsystem + ":" + entry.category + "] " +
           entry.message + "\n";
}

// Follows the container: a test that moves the home gets its own file.
std::FILE* fileLocked(Store& s) {
    // Runs under the store mutex. The path is asked again on every call so that a changed library
    // directory is picked up.
    const std::string path = LogStore::filePath();
    if (s.file && s.openPath == path)
        return s.file;
    if (s.file)
        std::fclose(s.file);
    std::error_code ec;
    // Errors are ignored here. If the directory cannot be made, fopen fails and this append writes
    // only to standard error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // "a" appends and "e" sets close-on-exec in glibc. A null result is retried on the next
    // append, because the cached-file test above needs a non-null file.
    s.file = std::fopen(path.c_str(), "ae");
    s.openPath = path;
    return s.file;
}

} // namespace

void LogStore::append(Entry entry) {
    // Runs before the lock is taken, because the installed hooks themselves call append.
    installFatalErrorHook();
    // The line is built before the lock is taken.
    const std::string line = lineOf(entry);
    auto& s = store();
    std::lock_guard lock(s.mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    if (std::FILE* file = fileLocked(s)) {
        std::fwrite(line.data(), 1, line.size(), file);
        // Flushed for each entry, so the line reaches the file before append returns.
        std::fflush(file);
    }
    s.bytes += entry.message.size();
    s.entries.push_back(std::move(entry));
    // Trims the same way as the console log: the oldest entries go first and the newest is always
    // kept.
    while (s.entries.size() > maxKeptEntries || (s.bytes > maxKeptBytes && s.entries.size() > 1)) {
        s.bytes -= s.entries.front().message.size();
        s.entries.pop_front();
    }
}

std::vector<Entry> LogStore::entries() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

void LogStore::clear() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.bytes = 0;
}

std::string LogStore::filePath() {
    return fnd::AppContainer::libraryDirectory() + "/Logs/system.log";
}

void LogStore::installFatalErrorHook() {
    static std::once_flag once;
    // call_once installs the hooks exactly once even when first appends race.
    std::call_once(once, [] {
        fnd::setFatalErrorHook([](std::string_view message) {
            Entry entry;
            // The subsystem is the main bundle's identifier when it has one, else the executable's
            // name.
            entry.subsystem = fnd::Bundle::main()->bundleIdentifier().value_or(processName());
            entry.category = "Fatal";
            entry.level = Level::fault;
            entry.time = std::chrono::system_clock::now();
            entry.message = std::string(message);
            // Goes through the normal append, so the entry reaches standard error, the file and
            // memory like any other entry.
            append(std::move(entry));
        });
        fnd::setProblemHook([](std::string_view category, std::string_view message) {
            Entry entry;
            entry.subsystem = fnd::Bundle::main()->bundleIdentifier().value_or(processName());
            entry.category = std::string(category);
            entry.level = Level::error;
            entry.time = std::chrono::system_clock::now();
            entry.message = std::string(message);
            append(std::move(entry));
        });
    });
}

} // namespace oslog
