/*
 * Registers the four native modules once per process; std::call_once makes repeat or concurrent
 * calls wait for the first one, then skip.
 */
#include "BrovakNative/NativeModuleRegistration.h"

#include "BrovakNative/BkConfigurationBridge.h"
#include "BrovakNative/BrovakFsModule/NativeFsModuleBridge.h"
#include "BrovakNative/ErrorHandler/NativeErrorHandlerBridge.h"
#include "BrovakNative/NativeReloadHandler/NativeReloadHandler.h"

#include <mutex>

void registerBrovakNativeModules() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerBkConfiguration();
        registerNativeReloadHandler();
        registerNativeFsModule();
        registerNativeErrorHandler();
    });
}
