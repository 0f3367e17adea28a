#pragma once

#include "platform/script/MethodRecord.h"
#include "platform/script/NativeModule.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace js {

// What a module class tells the host when it registers.
struct ModuleClass {
    std::string name; // the script-side name, NativeModules.<name>
    std::function<std::shared_ptr<NativeModule>()> factory;
    std::vector<MethodRecord> methods;
    // True: made and asked for its constants on the main thread; false: off it.
    bool needsMainQueueSetup = false;
};

// One declared argument of a method.
struct ArgumentType {
    enum class Kind { text, number, flag, dictionary, list, any };
    Kind kind = Kind::any;
    bool optional = false;
    std::string name;
};

// A registered method with its selector read.
struct MethodSignature {
    std::string jsName;
    std::vector<ArgumentType> arguments; // what the script passes
    bool isPromise = false;
    bool isSync = false;
    MethodRecord record;

    // Reads "key:(type)name key:(type)name"; absent when the text is not of that form.
    static std::optional<MethodSignature> parse(const MethodRecord& record);
};

struct ModuleInfo {
    ModuleClass moduleClass;
    std::vector<MethodSignature> methods;
};

// The module classes known to the host. Registration is open until the first bridge starts.
class ModuleRegistry {
public:
    // False (and logged) after the first bridge started, for an empty or taken name, a missing factory,
    // or a selector that does not read.
    static bool registerModule(ModuleClass moduleClass);
    // The host's own modules (blob store, key-value store) first, then the registered ones in the
    // order they came; closes registration.
    static std::vector<std::shared_ptr<const ModuleInfo>> seal();
    static bool isSealed();
};

} // namespace js
