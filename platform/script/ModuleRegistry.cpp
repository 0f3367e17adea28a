/*
 * Keeps the process-wide list of native module classes and turns each registered class into a
 * ModuleInfo by reading every method's selector into a MethodSignature. registerModule adds
 * classes under one mutex until seal is first called. seal then closes registration and hands out
 * the host's own two modules followed by the registered ones, all as shared read-only records. A
 * class whose selectors do not read, or that exports one script name twice, is refused as a whole
 * and logged.
 */
#include "platform/script/ModuleRegistry.h"

#include "platform/log/Log.h"
#include "platform/script/BlobStore.h"
#include "platform/script/KeyValueStore.h"

#include <mutex>
#include <sstream>

namespace js {

namespace {
// Function-local statics are built on first use, so a call made during another file's static
// initialisation still finds them constructed.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
// sealed becomes true on the first seal and never goes back; after that registerModule refuses
// every class.
struct Registry {
    std::vector<std::shared_ptr<const ModuleInfo>> modules;
    bool sealed = false;
};
Registry& registry() {
    static Registry r;
    return r;
}
const oslog::Log& log() {
    static const oslog::Log l("platform.script", "ModuleRegistry");
    return l;
}

// Maps a declared type word to its kind. resolve, reject and any other word give nothing, so they
// are refused unless they form the promise pair at the end.
std::optional<ArgumentType::Kind> kindFor(const std::string& type) {
    using K = ArgumentType::Kind;
    if (type == "text")
        return K::text;
    if (type == "number")
        return K::number;
    if (type == "flag")
        return K::flag;
    if (type == "dictionary")
        return K::dictionary;
    if (type == "list")
        return K::list;
    if (type == "any")
        return K::any;
    return std::nullopt;
}

// Reads every record of the class in order. One selector that does not read, or a script name
// already taken by an earlier method of the same class, refuses the whole class.
std::optional<ModuleInfo> readModule(ModuleClass moduleClass) {
    ModuleInfo info;
    for (const auto& record : moduleClass.methods) {
        auto signature = MethodSignature::parse(record);
        if (!signature) {
            log().log(oslog::Level::error, "Module %{public}@: the selector \"%{public}@\" does not read",
                      moduleClass.name, record.selector);
            return std::nullopt;
        }
        for (const auto& other : info.methods) {
            if (other.jsName == signature->jsName) {
                log().log(oslog::Level::error, "Module %{public}@ exports %{public}@ twice", moduleClass.name,
                          signature->jsName);
                return std::nullopt;
            }
        }
        info.methods.push_back(std::move(*signature));
    }
    info.moduleClass = std::move(moduleClass);
    return info;
}
} // namespace

// Example: "save:(dictionary?)blob filePath:(text)filePath resolver:(resolve)resolve
// rejecter:(reject)reject" gives jsName save and types dictionary?, text, resolve, reject. The
// last two make it a promise method with two script arguments: blob, an optional dictionary, and
// filePath, a text.
std::optional<MethodSignature> MethodSignature::parse(const MethodRecord& record) {
    MethodSignature sig;
    sig.isSync = record.isSync;
    sig.record = record;
    const std::string& text = record.selector;
    // A record without an invoker cannot be called, so it does not read.
    if (!record.invoke)
        return std::nullopt;
    // The first keyword is everything before the first colon, with trailing spaces dropped.
    // "reload", which has no colon, is taken whole and yields a method without arguments.
    auto firstColon = text.find(':');
    std::string firstKeyword = text.substr(0, firstColon);
    while (!firstKeyword.empty() && firstKeyword.back() == ' ')
        firstKeyword.pop_back();
    if (firstKeyword.empty() || firstKeyword.find_first_of(" ()") != std::string::npos)
        return std::nullopt;
    sig.jsName = record.jsName.empty() ? firstKeyword : record.jsName;

    std::vector<std::string> types;
    std::vector<std::string> names;
    if (firstColon != std::string::npos) {
        std::istringstream in(text);
        std::string piece;
        // Splits on whitespace. Each piece must be a keyword, a colon, a parenthesised type right
        // after the colon, and a non-empty name, so "a:(text)" and "a: (text)b" both fail.
        while (in >> piece) {
            // keyword:(type)name
            auto colon = piece.find(':');
            auto open = piece.find('(', colon);
            auto close = piece.find(')', open);
            if (colon == std::string::npos || colon == 0 || open != colon + 1 || close == std::string::npos ||
                close + 1 >= piece.size())
                return std::nullopt;
            types.push_back(piece.substr(open + 1, close - open - 1));
            names.push_back(piece.substr(close + 1));
        }
    }
    size_t count = types.size();
    // Only a trailing resolve, reject pair counts. The promise ends are not script arguments, so
    // count drops by two.
    if (count >= 2 && types[count - 2] == "resolve" && types[count - 1] == "reject") {
        sig.isPromise = true;
        count -= 2;
    }
    // A synchronous method returns its value directly, so it cannot also be a promise method.
    if (sig.isPromise && sig.isSync)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        ArgumentType arg;
        std::string type = types[i];
        // A trailing ? marks the argument optional: "text?" reads as an optional text.
        if (!type.empty() && type.back() == '?') {
            arg.optional = true;
            type.pop_back();
        }
        auto kind = kindFor(type);
        if (!kind)
            return std::nullopt;
        arg.kind = *kind;
        arg.name = names[i];
        sig.arguments.push_back(arg);
    }
    return sig;
}

bool ModuleRegistry::registerModule(ModuleClass moduleClass) {
    // The checks run under the registry mutex in this order: sealed, a missing name or factory, a
    // host module's name, a name already registered, and then the selectors.
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    if (r.sealed) {
        log().log(oslog::Level::error, "Module %{public}@ registered after a bridge started; ignored",
                  moduleClass.name);
        return false;
    }
    if (moduleClass.name.empty() || !moduleClass.factory) {
        log().log(oslog::Level::error, "A module registered without a name or a factory; ignored");
        return false;
    }
    if (moduleClass.name == BlobStore::name || moduleClass.name == KeyValueStore::name) {
        log().log(oslog::Level::error, "Module %{public}@ takes a name of the host's own; ignored",
                  moduleClass.name);
        return false;
    }
    for (const auto& m : r.modules) {
        if (m->moduleClass.name == moduleClass.name) {
            log().log(oslog::Level::error, "Module %{public}@ registered twice; ignored", moduleClass.name);
            return false;
        }
    }
    // A class is stored only when every selector reads; otherwise readModule has already logged
    // why.
    auto info = readModule(std::move(moduleClass));
    if (!info)
        return false;
    r.modules.push_back(std::make_shared<const ModuleInfo>(std::move(*info)));
    return true;
}

std::vector<std::shared_ptr<const ModuleInfo>> ModuleRegistry::seal() {
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    // The host modules are read once, on the first seal, and shared by every later call. Their
    // selectors are fixed, so a failure here stops the process.
    static const std::vector<std::shared_ptr<const ModuleInfo>> hostModules = [] {
        std::vector<std::shared_ptr<const ModuleInfo>> list;
        for (auto moduleClass : {BlobStore::moduleClass(), KeyValueStore::moduleClass()}) {
            auto info = readModule(std::move(moduleClass));
            if (!info)
                fnd::fatalError("a host module does not register");
            list.push_back(std::make_shared<const ModuleInfo>(std::move(*info)));
        }
        return list;
    }();
    // Later calls return a new vector holding the same shared records, host modules first, because
    // registration can no longer add any.
    r.sealed = true;
    auto all = hostModules;
    all.insert(all.end(), r.modules.begin(), r.modules.end());
    return all;
}

bool ModuleRegistry::isSealed() {
    std::lock_guard lock(registryMutex());
    return registry().sealed;
}

} // namespace js
