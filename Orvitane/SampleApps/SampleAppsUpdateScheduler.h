#pragma once

#include "BrovakNative/Logger.h"
#include "platform/foundation/Timer.h"

#include <atomic>
#include <memory>

// Keeps the downloaded sample-apps catalogue fresh: a repeating timer, interval and tolerance from the
// information list, whose every tick asks a fresh store for one update check. Never instantiated.
class SampleAppsUpdateScheduler {
public:
    SampleAppsUpdateScheduler() = delete;

    // Main thread, once at start-up. The first check comes one interval later; the timer is never stopped.
    static void run();

private:
    friend class SampleAppsUpdateSchedulerTest;
    // The timer that run() leaves to the run loop, or null when a setting is missing.
    static std::shared_ptr<fnd::Timer> scheduleTimer();
    static const Logger& logger();
    // Set from a tick's check until it has ended; any thread.
    static std::atomic<bool>& checkRunning();
};
