#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace fnd {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// Seconds as the platform APIs take them, turned into a duration.
constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr double toSeconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

// The time source of every run loop, delayed dispatch, timer and animation. The program runs on real
// time; tests install a ManualClock and move it forward, so nothing waits for the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isManual() const { return false; }

    // The process-wide clock; real time until a test installs another.
    static std::shared_ptr<Clock> current();
    static void install(std::shared_ptr<Clock> clock);
    // `onMoved` runs, on the thread that moved it, whenever the current clock is replaced or a manual
    // clock moves: for waiters that are not run loops. Kept for the life of the process.
    static void observeMoves(std::function<void()> onMoved);

protected:
    static void notifyMoved();
};

class RealClock final : public Clock {
public:
    static std::shared_ptr<RealClock> create() { return std::shared_ptr<RealClock>(new RealClock); }
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

private:
    RealClock() = default;
};

// Time that only moves when told to. Moving it wakes every run loop so that due work runs.
class ManualClock final : public Clock {
public:
    static std::shared_ptr<ManualClock> create() { return std::shared_ptr<ManualClock>(new ManualClock); }
    TimePoint now() const override;
    bool isManual() const override { return true; }

    void advance(Duration by);
    void setNow(TimePoint to); // never moves backwards

private:
    ManualClock() = default;
    mutable std::mutex m_mutex;
    TimePoint m_now{Duration{1'000'000'000}};
};

} // namespace fnd
