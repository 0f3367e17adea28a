/*
 * Registers NativeErrorHandler with the script host, exporting handle under "handle:stack:", so
 * the script's list argument arrives as the JSON stack trace.
 */
#include "BrovakNative/ErrorHandler/NativeErrorHandlerBridge.h"

#include "BrovakNative/ErrorHandler/NativeErrorHandler.h"
#include "platform/script/ModuleRegistry.h"

void registerNativeErrorHandler() {
    js::ModuleRegistry::registerModule({
        .name = "NativeErrorHandler",
        .factory = [] { return std::make_shared<NativeErrorHandler>(); },
        .methods = {js::exportMethod("", "handle:(text)message stack:(list)stack",
                                     &NativeErrorHandler::handle)},
        .needsMainQueueSetup = NativeErrorHandler::needsMainQueueSetup(),
    });
}
