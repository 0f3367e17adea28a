#include "Orvitane/SampleApps/SampleAppsUpdateScheduler.h"

#include "Orvitane/SampleApps/SampleAppsConfig.h"
#include "platform/foundation/Bundle.h"

#include <optional>
#include <string>

namespace {

// A number of the information list, integer or real; text, even text that spells a number, is none.
std::optional<double> number(const std::string& key) {
    const auto value = fnd::Bundle::main()->object(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

} // namespace

void SampleAppsUpdateScheduler::run() {
    scheduleTimer();
}

std::shared_ptr<fnd::Timer> SampleAppsUpdateScheduler::scheduleTimer() {
    const auto interval = number("SampleAppsUpdateIntervalInSeconds");
    if (!interval) {
        logger().error("Unable to read the \"SampleAppsUpdateIntervalInSeconds\" property from info.plist");
        return nullptr;
    }
    const auto tolerance = number("SampleAppsUpdateToleranceInSeconds");
    if (!tolerance) {
        logger().error("Unable to read the \"SampleAppsUpdateToleranceInSeconds\" property from info.plist");
        return nullptr;
    }
    // The calling thread's loop (the main one) holds a scheduled timer; nothing here keeps it.
    auto loop = fnd::RunLoop::current();
    auto timer = fnd::Timer::scheduledTimer(
        fnd::seconds(*interval), true,
        [](fnd::Timer&) {
            // One check at a time: a download that outlasts the interval makes the ticks meanwhile
            // pass, instead of piling up downloads of the same file.
            if (checkRunning().exchange(true))
                return;
            SampleAppsConfig::create()->checkForUpdate([] { checkRunning() = false; });
        },
        loop ? loop : fnd::RunLoop::main());
    timer->setTolerance(fnd::seconds(*tolerance));
    return timer;
}

std::atomic<bool>& SampleAppsUpdateScheduler::checkRunning() {
    static std::atomic<bool> running = false;
    return running;
}

const Logger& SampleAppsUpdateScheduler::logger() {
    static const std::shared_ptr<Logger> logger = Logger::create("SampleAppsUpdateScheduler");
    return *logger;
}
