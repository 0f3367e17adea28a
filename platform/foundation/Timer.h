#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace fnd {

// A timer on a run loop (the main one unless told otherwise). A repeating timer keeps its schedule:
// each tick is due one interval after the previous due time, and ticks missed while the loop was busy
// are skipped, not bunched.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Block block,
                                                 std::shared_ptr<RunLoop> loop = RunLoop::main());
    ~Timer();

    void invalidate();
    bool isValid() const { return m_valid; }
    // Runs the block now; a non-repeating timer is then invalidated.
    void fire();

    Duration interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // How late a tick may run; kept for callers that read it back, ticks here run on time.
    Duration tolerance() const { return m_tolerance; }
    void setTolerance(Duration tolerance) { m_tolerance = tolerance; }
    TimePoint fireDate() const { return m_due; }

private:
    Timer(Duration interval, bool repeats, Block block, std::shared_ptr<RunLoop> loop);
    void schedule();
    void tick();

    Duration m_interval;
    bool m_repeats;
    Block m_block;
    std::shared_ptr<RunLoop> m_loop;
    Duration m_tolerance{0};
    TimePoint m_due{};
    RunLoop::TimerId m_pending = 0;
    bool m_valid = true;
};

} // namespace fnd
