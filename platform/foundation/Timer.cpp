/*
 * Runs a block on a run loop after an interval, once or repeatedly, as timed tasks of that loop.
 * scheduledTimer sets the first due time one interval past the clock's now and posts it. A
 * repeating tick posts the next one before running the block, so invalidate() from inside the
 * block cancels it.
 */
#include "platform/foundation/Timer.h"

namespace fnd {

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Block block,
                                             std::shared_ptr<RunLoop> loop)
{
    auto timer = std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block), std::move(loop)));
    timer->m_due = Clock::current()->now() + timer->m_interval;
    timer->schedule();
    return timer;
}

// Intervals under Duration(100'000) are raised to it.
Timer::Timer(Duration interval, bool repeats, Block block, std::shared_ptr<RunLoop> loop)
    : m_interval(interval < Duration(100'000) ? Duration(100'000) : interval), m_repeats(repeats),
      m_block(std::move(block)), m_loop(std::move(loop))
{
}

Timer::~Timer()
{
    if (m_pending)
        m_loop->cancel(m_pending);
}

void Timer::schedule()
{
    // The run loop keeps a scheduled timer alive, as the platform's does.
    auto self = shared_from_this();
    m_pending = m_loop->postAt(m_due, [self] {
        self->m_pending = 0;
        self->tick();
    });
}

void Timer::tick()
{
    if (!m_valid)
        return;
    if (m_repeats) {
        auto now = Clock::current()->now();
        // With due 10, interval 3 and now 17, the due time goes 13, 16, 19, skipping the missed
        // ticks.
        do
            m_due += m_interval;
        while (m_due <= now);
        schedule();
    } else {
        m_valid = false;
    }
    if (m_block)
        m_block(*this);
}

void Timer::fire()
{
    if (!m_valid)
        return;
    if (!m_repeats)
        invalidate();
    if (m_block)
        m_block(*this);
}

void Timer::invalidate()
{
    m_valid = false;
    if (m_pending) {
        m_loop->cancel(m_pending);
        m_pending = 0;
    }
}

} // namespace fnd
