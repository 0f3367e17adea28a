#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace fnd {

namespace {
// Never destroyed: threads may read the clock while the process exits.
std::shared_ptr<Clock>& slot()
{
    static auto* clock = new std::shared_ptr<Clock>(RealClock::create());
    return *clock;
}
std::mutex& slotMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
} // namespace

std::shared_ptr<Clock> Clock::current()
{
    std::lock_guard lock(slotMutex());
    return slot();
}

void Clock::install(std::shared_ptr<Clock> clock)
{
    {
        std::lock_guard lock(slotMutex());
        slot() = std::move(clock);
    }
    RunLoop::wakeAll();
}

TimePoint ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::advance(Duration by)
{
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
    }
    RunLoop::wakeAll();
}

void ManualClock::setNow(TimePoint to)
{
    {
        std::lock_guard lock(m_mutex);
        if (to > m_now)
            m_now = to;
    }
    RunLoop::wakeAll();
}

} // namespace fnd
