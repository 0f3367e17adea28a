/*
 * Checks an event name against the module's supported names, logging and refusing any other, then
 * hands the event to the module's bridge unless that bridge is gone or invalidated.
 */
#include "platform/script/EventEmitter.h"

#include "platform/log/Log.h"
#include "platform/script/Bridge.h"

#include <algorithm>

namespace js {

bool EventEmitter::sendEvent(const std::string& eventName, std::optional<nlohmann::json> body) {
    const oslog::Log log("platform.script", "EventEmitter");
    auto names = supportedEventNames();
    if (std::find(names.begin(), names.end(), eventName) == names.end()) {
        log.log(oslog::Level::error, "%{public}@ is not a supported event of %{public}@; not sent", eventName,
                moduleName());
        return false;
    }
    auto b = bridge();
    if (!b || !b->isValid())
        return false;
    // An absent body goes to the scripts as JSON null.
    return b->sendEvent(*this, eventName, body.value_or(nullptr));
}

} // namespace js
