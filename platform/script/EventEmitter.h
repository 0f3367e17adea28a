#pragma once

#include "platform/script/NativeModule.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace js {

// The base of a native module that sends events to the scripts. Scripts listen with
// new NativeEventEmitter(NativeModules.<Name>).addListener(eventName, fn).
class EventEmitter : public NativeModule {
public:
    // The only names this module may send.
    virtual std::vector<std::string> supportedEventNames() const = 0;

    // Hands the event to the scripts' listeners, a null body when absent. False, and logged, when the
    // name is not supported (error), when no script listens (warning: the event is dropped) or when
    // the bridge is gone. Any thread.
    bool sendEvent(const std::string& eventName, std::optional<nlohmann::json> body = std::nullopt);
};

} // namespace js
