#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fnd {

// A thread's loop of tasks and timed tasks. The main loop belongs to the process's first thread; every
// serial dispatch queue and every script thread runs a loop of its own on a thread it owns.
class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    // The main thread's loop (the process's first thread, whoever asks first).
    static std::shared_ptr<RunLoop> main();
    // The loop of the calling thread, or null when it has none.
    static std::shared_ptr<RunLoop> current();
    static bool isMainThread();
    // A new thread that runs a loop until stop(); the thread holds the loop until then, so every
    // spawned loop must be stopped by its owner.
    static std::shared_ptr<RunLoop> spawn(std::string name);

    ~RunLoop();

    // Any thread.
    void post(Task task);
    TimerId postAfter(Duration delay, Task task);
    TimerId postAt(TimePoint due, Task task);
    bool cancel(TimerId id);
    void stop();
    bool isCurrent() const;
    const std::string& name() const { return m_name; }

    // On the loop's own thread.
    void run();                  // until stop()
    std::size_t runUntilIdle();  // tasks ready now, and timers due now, until none is left
    // Pumps (waiting for posted work) until `done` answers true or `realTimeout` of wall time passes.
    bool runUntil(const std::function<bool()>& done, Duration realTimeout = std::chrono::seconds(10));
    // Lets `span` of time pass: on a manual clock it steps the clock from one due timer to the next,
    // running each in turn; on the real clock it runs the loop that long.
    void runFor(Duration span);
    std::optional<TimePoint> nextDue() const;

    // Wakes every loop to look at the clock again (the clock moved).
    static void wakeAll();
    // Lets every spawned loop finish the tasks it has been given, for at most `realLimit` of wall time,
    // so that no loop thread is at work while the process exits and its static objects go. Answers
    // whether they all settled.
    static bool settleAll(Duration realLimit);
    // Whether no spawned loop has work now or a timer due within `window` of the clock's time.
    static bool othersAreQuiet(Duration window);

private:
    explicit RunLoop(std::string name);
    bool runOne(std::unique_lock<std::mutex>& lock);
    void waitForWork(std::unique_lock<std::mutex>& lock, std::optional<std::chrono::steady_clock::time_point> realLimit);

    std::string m_name;
    // Told apart without main(), which may make the main loop and take the registry lock: never under
    // a loop's lock, since wakeAll() takes the registry lock before each loop's.
    const bool m_isMain;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    // Timed tasks by due time, then by the order they were posted in.
    std::map<std::pair<TimePoint, TimerId>, Task> m_timers;
    std::map<TimerId, TimePoint> m_timerDue;
    TimerId m_nextTimerId = 1;
    bool m_stopped = false;
    bool m_running = false; // a task of this loop is running now
    std::atomic<std::thread::id> m_threadId{}; // read from any thread by isCurrent()
    std::thread m_thread;
};

} // namespace fnd
