/*
 * Registers the file-system module with the script host: a factory that makes a NativeFsModule,
 * six exported methods, and whether setup needs the main queue. Each method is described by a
 * signature string that names its arguments with their script types and ends in a resolver and
 * rejecter, so each call gives the script a promise. Registration has to come before the first
 * bridge starts.
 */
#include "BrovakNative/BrovakFsModule/NativeFsModuleBridge.h"

#include "BrovakNative/BrovakFsModule/NativeFsModule.h"
#include "platform/script/ModuleRegistry.h"

void registerNativeFsModule() {
    using M = NativeFsModule;
    // The types in each cast line up with the signature text: "(dictionary?)" with
    // std::optional<nlohmann::json>, "(text)" with std::string, and resolve/reject with the
    // promise pair. The casts for save and read select the member overload with exactly those
    // parameters.
    js::ModuleRegistry::registerModule({
        .name = "NativeFsModule",
        .factory = [] { return std::make_shared<NativeFsModule>(); },
        .methods =
            {
                js::exportMethod(
                    "",
                    "save:(dictionary?)blob filePath:(text)filePath resolver:(resolve)resolve "
                    "rejecter:(reject)reject",
                    static_cast<void (M::*)(const std::optional<nlohmann::json>&, const std::string&,
                                            js::PromiseResolve, js::PromiseReject)>(&M::save)),
                js::exportMethod(
                    "", "read:(text)filePath resolver:(resolve)resolve rejecter:(reject)reject",
                    static_cast<void (M::*)(const std::string&, js::PromiseResolve, js::PromiseReject)>(
                        &M::read)),
                js::exportMethod("",
                                 "move:(text)filePath newPath:(text)newPath resolver:(resolve)resolve "
                                 "rejecter:(reject)reject",
                                 &M::move),
                js::exportMethod("",
                                 "remove:(text)filePath resolver:(resolve)resolve rejecter:(reject)reject",
                                 &M::remove),
                js::exportMethod("", "list:(text)dirPath resolver:(resolve)resolve rejecter:(reject)reject",
                                 &M::list),
                js::exportMethod(
                    "", "readAsDataURL:(text)filePath resolver:(resolve)resolve rejecter:(reject)reject",
                    &M::readAsDataURL),
            },
        .needsMainQueueSetup = M::needsMainQueueSetup(),
    });
}
