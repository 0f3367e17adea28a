/*
 * Holds the process-wide clock behind a mutex, starting with a real one, and tells listeners
 * whenever time may have jumped. Installing a clock, or moving a manual one, calls
 * RunLoop::wakeAll and then each registered observer.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <vector>

namespace fnd {

namespace {
// Never destroyed: threads may read the clock while the process exits.
std::shared_ptr<Clock>& slot() {
    static auto* clock = new std::shared_ptr<Clock>(RealClock::create());
    return *clock;
}
std::mutex& slotMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::mutex& observersMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::function<void()>>& observers() {
    static auto* list = new std::vector<std::function<void()>>;
    return *list;
}
} // namespace

void Clock::observeMoves(std::function<void()> onMoved) {
    std::lock_guard lock(observersMutex());
    observers().push_back(std::move(onMoved));
}

void Clock::notifyMoved() {
    RunLoop::wakeAll();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard lock(observersMutex());
        // Observers run on a copy made under the lock but called outside it, so an observer can
        // register another one without a deadlock.
        toCall = observers();
    }
    for (const auto& onMoved : toCall)
        onMoved();
}

std::shared_ptr<Clock> Clock::current() {
    std::lock_guard lock(slotMutex());
    return slot();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    {
        std::lock_guard lock(slotMutex());
        slot() = std::move(clock);
    }
    notifyMoved();
}

TimePoint ManualClock::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::advance(Duration by) {
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
    }
    notifyMoved();
}

void ManualClock::setNow(TimePoint to) {
    {
        std::lock_guard lock(m_mutex);
        // Time only moves forward: a target at or before now leaves it unchanged, yet observers
        // are still notified.
        if (to > m_now)
            m_now = to;
    }
    notifyMoved();
}

} // namespace fnd
