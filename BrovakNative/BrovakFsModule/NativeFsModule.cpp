/*
 * Implements the scripts' file operations on the default file manager and turns each outcome into
 * one resolve or reject. Bytes cross to the scripts through the blob store of the bridge AppRunner
 * currently holds: one read overload loads a path into a ReadResult, one stores bytes and returns
 * a blob descriptor, and one turns a descriptor back into bytes. Without a running bridge nothing
 * can be stored or resolved.
 */
#include "BrovakNative/BrovakFsModule/NativeFsModule.h"

#include "BrovakNative/AppRunner.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/FileManager.h"
#include "platform/script/BlobStore.h"
#include "platform/script/Bridge.h"
#include "platform/script/ScriptValue.h"

namespace {

// An item the scripts may not reach counts as there-but-unusable, so that its operation fails as for
// an unreadable or unwritable path (and nothing tells whether it exists).
bool itemExists(const fnd::FileManager& fileManager, const std::string& path) {
    // A path outside the container counts as present, so read and remove hand it on to the file
    // manager, whose failure rejects, instead of resolving null at once.
    return fileManager.fileExists(path) || !fnd::AppContainer::contains(path);
}

std::shared_ptr<js::BlobStore> blobStore() {
    auto bridge = AppRunner::instance()->getBridge();
    // With no running bridge there is no store: save then rejects and read resolves null.
    return bridge ? bridge->moduleForClass<js::BlobStore>() : nullptr;
}

} // namespace

const Logger& NativeFsModule::logger() {
    // Made once on first use and shared by every call.
    static const std::shared_ptr<Logger> instance = Logger::create("NativeFsModule");
    return *instance;
}

std::string NativeFsModule::formatError(const std::string& text) {
    return "NativeFsModule: " + text;
}

nlohmann::json NativeFsModule::exportedConstants() {
    auto documents = fnd::searchPathForDirectories(fnd::SearchPathDirectory::documents,
                                                   fnd::SearchPathDomainMask::userDomain, true);
    // An empty string when no Documents directory is found.
    return {{"DocumentDirectoryPath", documents.empty() ? std::string() : documents.front()}};
}

void NativeFsModule::save(const std::optional<nlohmann::json>& blob, const std::string& filePath,
                          js::PromiseResolve resolve, js::PromiseReject reject) {
    auto bytes = read(blob);
    auto slash = filePath.rfind('/');
    // Rejected before touching the disk when the blob cannot be resolved or the path has no slash,
    // as in "name.txt".
    if (!bytes || slash == std::string::npos) {
        reject(ERROR_SAVE_FAILED, formatError("Failed to write to disk"), std::nullopt);
        return;
    }
    auto fileManager = fnd::FileManager::defaultManager();
    fnd::Error error;
    // A path like "/name" has the root as its directory.
    auto directory = slash == 0 ? std::string("/") : filePath.substr(0, slash);
    // The parent directory is created before writing, so a path in a new directory can be saved.
    if (!fileManager->createDirectory(directory, true, &error)) {
        reject(ERROR_SAVE_FAILED, formatError("Failed to write to disk"), error);
        return;
    }
    if (!fileManager->writeFile(filePath, *bytes, false, &error)) {
        reject(ERROR_SAVE_FAILED, formatError("Failed to write to disk"), error);
        return;
    }
    resolve(0);
}

void NativeFsModule::read(const std::string& filePath, js::PromiseResolve resolve, js::PromiseReject reject) {
    auto result = read(filePath);
    // An unreadable item rejects with its error, a missing one resolves null, and bytes resolve to
    // a blob descriptor, or to null when no blob store exists.
    if (auto* error = std::get_if<fnd::Error>(&result)) {
        reject(ERROR_READ_FAILED, formatError("Failed to read from disk"), *error);
        return;
    }
    auto* bytes = std::get_if<std::vector<std::uint8_t>>(&result);
    if (!bytes) {
        resolve(nullptr);
        return;
    }
    auto descriptor = read(std::move(*bytes));
    resolve(descriptor ? *descriptor : nlohmann::json(nullptr));
}

void NativeFsModule::move(const std::string& filePath, const std::string& newPath, js::PromiseResolve resolve,
                          js::PromiseReject reject) {
    auto fileManager = fnd::FileManager::defaultManager();
    // A missing source rejects with ERROR_READ_FAILED, not ERROR_MOVE_FAILED.
    if (!itemExists(*fileManager, filePath)) {
        reject(ERROR_READ_FAILED, formatError("File does not exist"), std::nullopt);
        return;
    }
    fnd::Error error;
    if (!fileManager->moveItem(filePath, newPath, &error)) {
        reject(ERROR_MOVE_FAILED, formatError("Failed to move file"), error);
        return;
    }
    resolve(nullptr);
}

void NativeFsModule::remove(const std::string& filePath, js::PromiseResolve resolve,
                            js::PromiseReject reject) {
    auto fileManager = fnd::FileManager::defaultManager();
    // Removing nothing succeeds, so a repeated remove resolves too.
    if (!itemExists(*fileManager, filePath)) {
        resolve(nullptr);
        return;
    }
    // No error details here; the rejection carries only the code and text.
    if (!fileManager->removeItem(filePath)) {
        reject(ERROR_DELETE_FAILED, formatError("Failed to delete file"), std::nullopt);
        return;
    }
    resolve(nullptr);
}

void NativeFsModule::list(const std::string& dirPath, js::PromiseResolve resolve, js::PromiseReject) {
    auto entries = fnd::FileManager::defaultManager()->enumerator(dirPath);
    // A failed listing resolves an empty array; list never rejects.
    resolve(entries ? nlohmann::json(*entries) : nlohmann::json::array());
}

void NativeFsModule::readAsDataURL(const std::string& filePath, js::PromiseResolve resolve,
                                   js::PromiseReject reject) {
    auto result = read(filePath);
    if (std::holds_alternative<fnd::Error>(result)) {
        // Unlike read, the rejection carries no error object.
        reject(ERROR_READ_FAILED, formatError("Failed to read file"), std::nullopt);
        return;
    }
    auto* bytes = std::get_if<std::vector<std::uint8_t>>(&result);
    if (!bytes) {
        resolve(nullptr);
        return;
    }
    // The scripts get the text from the engine's own encoder, without a native copy of it.
    resolve(js::ScriptValue::base64Text("data:application/octet-stream;base64,", std::move(*bytes)));
}

NativeFsModule::ReadResult NativeFsModule::read(const std::string& filePath) {
    auto fileManager = fnd::FileManager::defaultManager();
    // No item gives the empty alternative, which read resolves as null.
    if (!itemExists(*fileManager, filePath))
        return std::monostate{};
    fnd::Error error;
    if (auto bytes = fileManager->readFile(filePath, &error))
        return std::move(*bytes);
    return error;
}

std::optional<nlohmann::json> NativeFsModule::read(std::vector<std::uint8_t> data) {
    auto store = blobStore();
    if (!store)
        return std::nullopt;
    auto length = data.size();
    // The length is taken before the bytes move into the store.
    auto id = store->store(std::move(data));
    return nlohmann::json{{"blobId", id}, {"offset", 0}, {"length", length}};
}

std::optional<std::vector<std::uint8_t>> NativeFsModule::read(const std::optional<nlohmann::json>& blob) {
    auto store = blobStore();
    if (!store)
        return std::nullopt;
    return store->resolve(blob);
}

void NativeFsModule::deleteFile(const std::optional<std::string>& filePath) {
    if (!filePath)
        return;
    auto fileManager = fnd::FileManager::defaultManager();
    if (!fileManager->fileExists(*filePath))
        return;
    if (!fileManager->removeItem(*filePath))
        logger().error("Failed to delete file at %{PUBLIC}@", *filePath);
}

void NativeFsModule::deleteDirectory(const std::optional<std::string>& path) {
    if (!path)
        return;
    auto fileManager = fnd::FileManager::defaultManager();
    bool isDirectory = false;
    // Skipped when nothing is there or the item is a file.
    if (!fileManager->fileExists(*path, isDirectory) || !isDirectory)
        return;
    if (!fileManager->removeItem(*path))
        logger().error("Failed to delete directory at %{PUBLIC}@", *path);
}
