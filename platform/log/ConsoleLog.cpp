/*
 * Writes console log messages to standard error behind a time, process and thread prefix, and
 * keeps a bounded copy in memory. write renders the message with every value revealed, then prints
 * and stores it under one mutex. It drops the oldest messages until both the count limit and the
 * byte limit hold. messages and clear take the same mutex.
 */
#include "platform/log/ConsoleLog.h"

#include "platform/log/Format.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace oslog {

namespace {

struct Console {
    std::mutex mutex;
    std::deque<std::string> messages;
    // Counts message bytes only, without prefixes. write and clear keep it equal to the sum over
    // the deque.
    size_t bytes = 0; // of the kept messages
};

Console& console() {
    // Never deleted, so the object survives static destruction.
    static Console* c = new Console; // usable until the very end of the process
    return *c;
}

std::string prefix() {
    // The executable's name is read once, on the first call.
    static const std::string process = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string("orvitane") : exe.filename().string();
    }();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // Milliseconds within the current second, e.g. 12345 ms since the epoch gives 345.
    const long millis =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &parts);
    char out[160];
    std::snprintf(out, sizeof out, "%s.%03ld %s[%d:%ld] ", date, millis, process.c_str(),
                  static_cast<int>(::getpid()), static_cast<long>(::syscall(SYS_gettid)));
    return out;
}

} // namespace

void ConsoleLog::write(std::string_view format, std::span<const Arg> args) {
    std::string message = Format::render(format, args, Format::Privacy::reveal);
    // The prefix and the line are built before the lock is taken. Only the bare message is counted
    // and kept.
    const std::string line = prefix() + message + "\n";
    auto& c = console();
    std::lock_guard lock(c.mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    c.bytes += message.size();
    c.messages.push_back(std::move(message));
    // The size() > 1 test always keeps the newest message, even when that message alone exceeds
    // maxKeptBytes.
    while (c.messages.size() > maxKeptMessages || (c.bytes > maxKeptBytes && c.messages.size() > 1)) {
        c.bytes -= c.messages.front().size();
        c.messages.pop_front();
    }
}

std::vector<std::string> ConsoleLog::messages() {
    auto& c = console();
    std::lock_guard lock(c.mutex);
    return {c.messages.begin(), c.messages.end()};
}

void ConsoleLog::clear() {
    auto& c = console();
    std::lock_guard lock(c.mutex);
    c.messages.clear();
    c.bytes = 0;
}

} // namespace oslog
