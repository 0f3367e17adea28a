/*
 * Implements the reload module and registers it with the script host. Only reload is exported to
 * scripts, while reloadClientWithState sends the "reloadWithState" event the other way.
 */
#include "BrovakNative/NativeReloadHandler/NativeReloadHandler.h"

#include "BrovakNative/AppRunner.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/ConsoleLog.h"
#include "platform/script/ModuleRegistry.h"

void NativeReloadHandler::reload() {
    // The reload is only queued here, and the log line below is written without waiting for it.
    fnd::DispatchQueue::main()->async([] { AppRunner::instance()->reload(); });
    oslog::consoleLog("Reload bundle triggered from JS");
}

void NativeReloadHandler::reloadClientWithState() {
    // The name must be one of supportedEventNames.
    sendEvent("reloadWithState");
}

void registerNativeReloadHandler() {
    js::ModuleRegistry::registerModule({
        .name = "NativeReloadHandler",
        .factory = [] { return std::make_shared<NativeReloadHandler>(); },
        .methods = {js::exportMethod("", "reload", &NativeReloadHandler::reload)},
        .needsMainQueueSetup = NativeReloadHandler::needsMainQueueSetup(),
    });
}
