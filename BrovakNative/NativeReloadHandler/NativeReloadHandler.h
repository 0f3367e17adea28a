#pragma once

#include "platform/script/EventEmitter.h"

#include <string>
#include <vector>

// Reloading both ways: scripts ask the host to reload the bundle, and the host asks the scripts to
// reload with their state ("reloadWithState").
class NativeReloadHandler : public js::EventEmitter {
public:
    static bool needsMainQueueSetup() { return true; }

    // Script method; on the module's queue. The reload itself runs later on the main queue.
    void reload();
    std::vector<std::string> supportedEventNames() const override { return {"reloadWithState"}; }
    // Native code only, on the main queue.
    void reloadClientWithState();
};

// Makes NativeReloadHandler known to the script host; before the first bridge starts.
void registerNativeReloadHandler();
