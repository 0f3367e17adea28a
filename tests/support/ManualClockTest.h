#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace support {

// A test on the manual clock: time moves only through advance(), which runs the main loop's work as
// it comes due.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = fnd::ManualClock::create();
        fnd::Clock::install(clock);
    }
    void TearDown() override
    {
        fnd::RunLoop::main()->runUntilIdle();
        fnd::Clock::install(fnd::RealClock::create());
    }

    void advance(double seconds) { fnd::RunLoop::main()->runFor(fnd::seconds(seconds)); }
    void pump() { fnd::RunLoop::main()->runUntilIdle(); }
    bool pumpUntil(const std::function<bool()>& done, double realSeconds = 10)
    {
        return fnd::RunLoop::main()->runUntil(done, fnd::seconds(realSeconds));
    }

    std::shared_ptr<fnd::ManualClock> clock;
};

} // namespace support
