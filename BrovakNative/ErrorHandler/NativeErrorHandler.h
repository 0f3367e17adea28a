#pragma once

#include "platform/script/NativeModule.h"

#include <nlohmann/json.hpp>

#include <string>

// Shows the scripts' uncaught exceptions: on the bridge's error screen, or, with no bridge or screen,
// in an alert whose only action ends the program.
class NativeErrorHandler : public js::NativeModule {
public:
    static bool needsMainQueueSetup() { return true; }

    // Script method; on the module's queue. The report is shown from the main queue.
    void handle(const std::string& message, const nlohmann::json& stackTrace);
};
