/*
 * Keeps the scripts' key/value texts in one JSON object file in the application support directory.
 * Each exported method takes one process-wide lock, reads the whole file, changes it and writes it
 * back whole, then resolves or rejects the script's promise. A missing file reads as an empty
 * object, and a damaged one is reported and also read as empty. Read and write failures reject
 * with ERROR_STORAGE_FAILED and a message prefixed with the store's name.
 */
#include "platform/script/KeyValueStore.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ProblemReport.h"

#include <mutex>

namespace js {

namespace {
// One lock for every bridge's instance: they share the file.
std::mutex& fileMutex() {
    static auto* m = new std::mutex; // never destroyed: a module queue may still finish at exit
    return *m;
}

// Returns nothing only when the file exists and cannot be read; callers reject the promise then.
std::optional<nlohmann::json> load(fnd::Error* error) {
    auto fm = fnd::FileManager::defaultManager();
    auto path = KeyValueStore::filePath();
    // The first use in a run clears what writes ended by a kill left beside the file (callers hold
    // the file's lock).
    static auto* swept = new std::string; // never destroyed: a module queue may still finish at exit
    // The sweep runs once for each distinct path, again if the support directory's path changes.
    if (*swept != path) {
        fm->removeInterruptedWrites(path);
        *swept = path;
    }
    if (!fm->fileExists(path))
        return nlohmann::json::object();
    auto bytes = fm->readFile(path, error);
    if (!bytes)
        return std::nullopt;
    // Scripts can write the file through the file module. The store keeps texts under texts: a
    // document nested deeper than any store would only exhaust the stack when written out again.
    constexpr int maxDepth = 64;
    bool tooDeep = false;
    // Parses without exceptions; the callback discards any element deeper than 64 levels, so a
    // 65th nested level sets tooDeep and every element after it is discarded too.
    auto parsed = nlohmann::json::parse(
        bytes->begin(), bytes->end(),
        [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            tooDeep = tooDeep || depth > maxDepth;
            return !tooDeep;
        },
        false);
    // A damaged file reads as empty rather than locking the scripts out of their store.
    if (tooDeep || parsed.is_discarded() || !parsed.is_object()) {
        // The first failing reason in order wins: depth, then syntax, then a top level that is not
        // an object.
        const char* why = tooDeep                 ? "nested too deeply"
                          : parsed.is_discarded() ? "not JSON"
                                                  : "not a JSON object";
        fnd::reportProblem("KeyValueStore",
                           "The store " + path + " is damaged (" + why + "); it reads as empty");
        return nlohmann::json::object();
    }
    return parsed;
}

bool save(const nlohmann::json& values, fnd::Error* error) {
    auto fm = fnd::FileManager::defaultManager();
    auto path = KeyValueStore::filePath();
    // The parent directory is everything before the last slash, created with its ancestors when
    // missing.
    auto dir = path.substr(0, path.rfind('/'));
    if (!fm->createDirectory(dir, true, error))
        return false;
    // Compact output; invalid UTF-8 in a text is replaced instead of making dump throw.
    auto text = values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return fm->writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), true, error);
}

const char* failedCode = "ERROR_STORAGE_FAILED";
std::string failedMessage(const char* what) {
    return std::string(KeyValueStore::name) + ": " + what;
}
} // namespace

// Five exported methods, each settling a promise through its resolve and reject arguments.
ModuleClass KeyValueStore::moduleClass() {
    return ModuleClass{
        name,
        [] { return std::make_shared<KeyValueStore>(); },
        {
            exportMethod("", "getItem:(text)key resolver:(resolve)resolve rejecter:(reject)reject",
                         &KeyValueStore::getItem),
            exportMethod(
                "", "setItem:(text)key value:(text)value resolver:(resolve)resolve rejecter:(reject)reject",
                &KeyValueStore::setItem),
            exportMethod("", "removeItem:(text)key resolver:(resolve)resolve rejecter:(reject)reject",
                         &KeyValueStore::removeItem),
            exportMethod("", "getAllKeys:(resolve)resolve rejecter:(reject)reject",
                         &KeyValueStore::getAllKeys),
            exportMethod("", "clear:(resolve)resolve rejecter:(reject)reject", &KeyValueStore::clear),
        },
        false};
}

std::string KeyValueStore::filePath() {
    return fnd::AppContainer::applicationSupportDirectory() + "/KeyValueStore/store.json";
}

void KeyValueStore::wipe() {
    // Takes the same lock as the exported methods, so it cannot interleave with one on a module
    // queue; a failed removal is not reported.
    std::lock_guard lock(fileMutex());
    auto fm = fnd::FileManager::defaultManager();
    if (fm->fileExists(filePath()))
        fm->removeItem(filePath());
}

void KeyValueStore::getItem(const std::string& key, PromiseResolve resolve, PromiseReject reject) {
    std::lock_guard lock(fileMutex());
    fnd::Error error;
    auto values = load(&error);
    if (!values)
        return reject(failedCode, failedMessage("Failed to read the store"), error);
    auto it = values->find(key);
    // A key not in the store resolves with JSON null.
    resolve(it == values->end() ? nlohmann::json() : *it);
}

void KeyValueStore::setItem(const std::string& key, const std::string& value, PromiseResolve resolve,
                            PromiseReject reject) {
    std::lock_guard lock(fileMutex());
    fnd::Error error;
    auto values = load(&error);
    if (!values)
        return reject(failedCode, failedMessage("Failed to read the store"), error);
    (*values)[key] = value;
    if (!save(*values, &error))
        return reject(failedCode, failedMessage("Failed to write the store"), error);
    resolve(nullptr);
}

void KeyValueStore::removeItem(const std::string& key, PromiseResolve resolve, PromiseReject reject) {
    std::lock_guard lock(fileMutex());
    fnd::Error error;
    auto values = load(&error);
    if (!values)
        return reject(failedCode, failedMessage("Failed to read the store"), error);
    // Writes only when the key was present, so removing an absent key resolves without touching
    // the file.
    if (values->erase(key) > 0 && !save(*values, &error))
        return reject(failedCode, failedMessage("Failed to write the store"), error);
    resolve(nullptr);
}

void KeyValueStore::getAllKeys(PromiseResolve resolve, PromiseReject reject) {
    std::lock_guard lock(fileMutex());
    fnd::Error error;
    auto values = load(&error);
    if (!values)
        return reject(failedCode, failedMessage("Failed to read the store"), error);
    auto keys = nlohmann::json::array();
    // Keys come in the JSON object's order, which for nlohmann's default object type is sorted.
    for (const auto& [k, v] : values->items())
        keys.push_back(k);
    resolve(keys);
}

void KeyValueStore::clear(PromiseResolve resolve, PromiseReject reject) {
    std::lock_guard lock(fileMutex());
    fnd::Error error;
    auto fm = fnd::FileManager::defaultManager();
    // Deleting the file clears everything, since the next load reads a missing file as an empty
    // object; an already missing file resolves at once.
    if (fm->fileExists(filePath()) && !fm->removeItem(filePath(), &error))
        return reject(failedCode, failedMessage("Failed to clear the store"), error);
    resolve(nullptr);
}

} // namespace js
