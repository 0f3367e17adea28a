#pragma once

#include "platform/script/ModuleRegistry.h"
#include "platform/script/NativeModule.h"

#include <optional>
#include <string>

namespace js {

// The scripts' key-value store, NativeModules.KeyValueStore: texts under texts, kept in one JSON file
// in the container's application-support directory, so it outlives bridges and runs.
// Promise methods getItem(key), setItem(key, value), removeItem(key), getAllKeys(), clear().
// Methods on the module's queue.
class KeyValueStore : public NativeModule {
public:
    static constexpr const char* name = "KeyValueStore";
    static ModuleClass moduleClass();

    // Wipes everything the scripts stored. Any thread.
    static void wipe();
    // Where the store lives.
    static std::string filePath();

    void getItem(const std::string& key, PromiseResolve resolve, PromiseReject reject);
    void setItem(const std::string& key, const std::string& value, PromiseResolve resolve,
                 PromiseReject reject);
    void removeItem(const std::string& key, PromiseResolve resolve, PromiseReject reject);
    void getAllKeys(PromiseResolve resolve, PromiseReject reject);
    void clear(PromiseResolve resolve, PromiseReject reject);
};

} // namespace js
