#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <malloc.h>
#include <set>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace fnd {

namespace {
thread_local std::weak_ptr<RunLoop> t_current;

// The allocator gives each thread an arena of its own at its first allocation, and the engine's helper
// threads start allocating late, so without a cap the process's memory keeps climbing long after start
// for no gain: the loop threads mostly wait. Set before any loop thread runs.
[[maybe_unused]] const bool g_arenasCapped = mallopt(M_ARENA_MAX, 8) == 1;

// Process-lifetime and never destroyed: loop threads may still end while the process exits.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<RunLoop*>& registry() {
    static auto* loops = new std::set<RunLoop*>;
    return *loops;
}
} // namespace

bool RunLoop::isMainThread() {
    // Asked once a thread: a thread's id never changes, and the question costs two system calls.
    static thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

std::shared_ptr<RunLoop> RunLoop::main() {
    // Never destroyed: other threads may post to the main loop while the process exits.
    static auto* loop = new std::shared_ptr<RunLoop>(new RunLoop("main"));
    return *loop;
}

std::shared_ptr<RunLoop> RunLoop::current() {
    if (isMainThread())
        return main();
    return t_current.lock();
}

std::shared_ptr<RunLoop> RunLoop::spawn(std::string name) {
    auto loop = std::shared_ptr<RunLoop>(new RunLoop(std::move(name)));
    // The thread holds the loop from its first moment: what the start-up hand-shake touches lives on
    // the heap, never on this frame, which is gone once spawn returns.
    loop->m_thread = std::thread([self = loop] {
        t_current = self;
        prctl(PR_SET_NAME, self->m_name.substr(0, 15).c_str());
        {
            std::lock_guard lock(self->m_mutex);
            self->m_threadId = std::this_thread::get_id();
            self->m_wake.notify_all();
        }
        // The thread keeps its loop alive until stop() ends run(), so that work on the loop may drop
        // the owner's last reference; the loop is then freed here, on its own thread, after run().
        self->run();
    });
    std::unique_lock lock(loop->m_mutex);
    loop->m_wake.wait(lock, [&] { return loop->m_threadId != std::thread::id(); });
    return loop;
}

RunLoop::RunLoop(std::string name) : m_name(std::move(name)), m_isMain(m_name == "main") {
    std::lock_guard lock(registryMutex());
    registry().insert(this);
}

RunLoop::~RunLoop() {
    {
        std::lock_guard lock(registryMutex());
        registry().erase(this);
    }
    stop();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void RunLoop::wakeAll() {
    std::lock_guard lock(registryMutex());
    for (auto* loop : registry()) {
        // Taking the loop's lock orders the wake after a waiter's check of the clock.
        { std::lock_guard l(loop->m_mutex); }
        loop->m_wake.notify_all();
    }
}

bool RunLoop::settleAll(Duration realLimit) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(realLimit);
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        int count = 0;
    };
    // A loop's last task may hand work to another loop (a context ending on the teardown queue): a few
    // rounds let such chains run out.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::shared_ptr<RunLoop>> loops;
        {
            std::lock_guard lock(registryMutex());
            for (auto* loop : registry())
                if (!loop->m_isMain && !loop->isCurrent())
                    if (auto alive = loop->weak_from_this().lock()) // not one already being destroyed
                        loops.push_back(std::move(alive));
        }
        auto pending = std::make_shared<Pending>();
        for (const auto& loop : loops) {
            std::lock_guard lock(loop->m_mutex);
            if (loop->m_stopped)
                continue;
            {
                std::lock_guard count(pending->mutex);
                ++pending->count;
            }
            loop->m_tasks.push_back([pending] {
                std::lock_guard lock(pending->mutex);
                --pending->count;
                pending->done.notify_all();
            });
            loop->m_wake.notify_all();
        }
        std::unique_lock lock(pending->mutex);
        if (!pending->done.wait_until(lock, deadline, [&] { return pending->count == 0; }))
            return false;
    }
    return true;
}

bool RunLoop::othersAreQuiet(Duration window) {
    const auto until = Clock::current()->now() + window;
    std::lock_guard lock(registryMutex());
    for (auto* loop : registry()) {
        if (loop->m_isMain)
            continue;
        std::lock_guard l(loop->m_mutex);
        if (loop->m_stopped)
            continue;
        if (loop->m_running || !loop->m_tasks.empty() ||
            (!loop->m_timers.empty() && loop->m_timers.begin()->first.first <= until))
            return false;
    }
    return true;
}

void RunLoop::post(Task task) {
    // Notified under the lock: once it is released the task may run and drop the last reference to
    // this loop, so nothing here may touch the loop afterwards.
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_wake.notify_all();
}

RunLoop::TimerId RunLoop::postAfter(Duration delay, Task task) {
    return postAt(Clock::current()->now() + std::max(delay, Duration::zero()), std::move(task));
}

RunLoop::TimerId RunLoop::postAt(TimePoint due, Task task) {
    std::lock_guard lock(m_mutex); // as in post()
    const TimerId id = m_nextTimerId++;
    m_timers.emplace(std::make_pair(due, id), std::move(task));
    m_timerDue.emplace(id, due);
    m_wake.notify_all();
    return id;
}

bool RunLoop::cancel(TimerId id) {
    std::lock_guard lock(m_mutex);
    auto it = m_timerDue.find(id);
    if (it == m_timerDue.end())
        return false;
    m_timers.erase({it->second, id});
    m_timerDue.erase(it);
    return true;
}

void RunLoop::stop() {
    std::lock_guard lock(m_mutex); // as in post()
    m_stopped = true;
    m_wake.notify_all();
}

bool RunLoop::isCurrent() const {
    // The main loop may be made on any thread; it belongs to the process's first.
    return m_isMain ? isMainThread() : m_threadId == std::this_thread::get_id();
}

std::optional<TimePoint> RunLoop::nextDue() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.first;
}

// Runs one ready task or one due timer; the lock is released while it runs.
bool RunLoop::runOne(std::unique_lock<std::mutex>& lock) {
    Task task;
    if (!m_timers.empty() && m_timers.begin()->first.first <= Clock::current()->now()) {
        auto it = m_timers.begin();
        task = std::move(it->second);
        m_timerDue.erase(it->first.second);
        m_timers.erase(it);
    } else if (!m_tasks.empty()) {
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    } else {
        return false;
    }
    m_running = true;
    lock.unlock();
    if (task)
        task();
    task = nullptr; // captured state is released outside the lock
    lock.lock();
    m_running = false;
    return true;
}

void RunLoop::waitForWork(std::unique_lock<std::mutex>& lock,
                          std::optional<std::chrono::steady_clock::time_point> realLimit) {
    auto clock = Clock::current();
    std::optional<std::chrono::steady_clock::time_point> until = realLimit;
    if (!m_timers.empty() && !clock->isManual()) {
        auto due = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                m_timers.begin()->first.first.time_since_epoch()));
        if (!until || due < *until)
            until = due;
    }
    auto ready = [&] {
        if (m_stopped || !m_tasks.empty())
            return true;
        return !m_timers.empty() && m_timers.begin()->first.first <= Clock::current()->now();
    };
    if (ready())
        return;
    if (until)
        m_wake.wait_until(lock, *until);
    else
        m_wake.wait(lock);
}

void RunLoop::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopped) {
        if (!runOne(lock))
            waitForWork(lock, std::nullopt);
    }
    // The main loop may be run again; a spawned loop, once stopped, stays stopped.
    if (m_isMain)
        m_stopped = false;
}

std::size_t RunLoop::runUntilIdle() {
    std::unique_lock lock(m_mutex);
    std::size_t count = 0;
    while (runOne(lock))
        ++count;
    return count;
}

bool RunLoop::runUntil(const std::function<bool()>& done, Duration realTimeout) {
    auto limit = std::chrono::steady_clock::now() + realTimeout;
    std::unique_lock lock(m_mutex);
    while (true) {
        while (runOne(lock)) {
            lock.unlock();
            bool finished = done();
            lock.lock();
            if (finished)
                return true;
        }
        lock.unlock();
        bool finished = done();
        lock.lock();
        if (finished)
            return true;
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        // Poll in short steps: `done` may depend on other threads that do not post here.
        waitForWork(lock, std::min(limit, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    }
}

void RunLoop::runFor(Duration span) {
    auto clock = Clock::current();
    auto target = clock->now() + span;
    if (auto manual = std::dynamic_pointer_cast<ManualClock>(clock)) {
        runUntilIdle();
        while (true) {
            auto due = nextDue();
            if (!due || *due > target)
                break;
            manual->setNow(*due);
            runUntilIdle();
        }
        manual->setNow(target);
        runUntilIdle();
        return;
    }
    std::unique_lock lock(m_mutex);
    auto realTarget = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < realTarget) {
        if (!runOne(lock))
            waitForWork(lock, realTarget);
    }
}

} // namespace fnd
