#include "BrovakNative/BkConfigurationBridge.h"

#include "BrovakNative/BkConfiguration.h"
#include "platform/script/ModuleRegistry.h"

// Registers BkConfiguration under its name with no methods, a factory making a new instance per
// call and its main-queue setup flag.
void registerBkConfiguration() {
    js::ModuleRegistry::registerModule({
        .name = "BkConfiguration",
        .factory = [] { return std::make_shared<BkConfiguration>(); },
        .methods = {},
        .needsMainQueueSetup = BkConfiguration::needsMainQueueSetup(),
    });
}
