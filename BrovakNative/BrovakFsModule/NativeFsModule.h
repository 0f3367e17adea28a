#pragma once

#include "BrovakNative/Logger.h"
#include "platform/foundation/Error.h"
#include "platform/script/NativeModule.h"
#include "platform/script/Promise.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The scripts' small file system: save and read blobs, move, remove, list, read as a data URL. Its
// methods run on the module's own queue and settle their promise once. Paths outside the app
// container behave as paths that cannot be read or written.
// The class also removes the app's data locations for the host's wipe: those two operations never
// fail outward; they log a failed removal instead.
class NativeFsModule : public js::NativeModule {
public:
    const std::string ERROR_SAVE_FAILED = "ERROR_SAVE_FAILED";
    const std::string ERROR_READ_FAILED = "ERROR_READ_FAILED";
    const std::string ERROR_MOVE_FAILED = "ERROR_MOVE_FAILED";
    const std::string ERROR_DELETE_FAILED = "ERROR_DELETE_FAILED";

    static bool needsMainQueueSetup() { return false; }

    virtual void save(const std::optional<nlohmann::json>& blob, const std::string& filePath,
                      js::PromiseResolve resolve, js::PromiseReject reject);
    virtual void read(const std::string& filePath, js::PromiseResolve resolve, js::PromiseReject reject);
    virtual void move(const std::string& filePath, const std::string& newPath, js::PromiseResolve resolve,
                      js::PromiseReject reject);
    virtual void remove(const std::string& filePath, js::PromiseResolve resolve, js::PromiseReject reject);
    virtual void list(const std::string& dirPath, js::PromiseResolve resolve, js::PromiseReject reject);
    virtual void readAsDataURL(const std::string& filePath, js::PromiseResolve resolve,
                               js::PromiseReject reject);
    nlohmann::json exportedConstants() override;

    // The whole file; nothing when no item is there; the error when it is there but cannot be read.
    using ReadResult = std::variant<std::monostate, std::vector<std::uint8_t>, fnd::Error>;
    virtual ReadResult read(const std::string& filePath);
    // Keeps the bytes in the running bridge's blob store: {blobId, offset 0, length}.
    virtual std::optional<nlohmann::json> read(std::vector<std::uint8_t> data);
    virtual std::optional<std::vector<std::uint8_t>> read(const std::optional<nlohmann::json>& blob);

    static std::string formatError(const std::string& text);

    // Removes whatever is at the path, a directory with its content too; nothing when nothing is there.
    static void deleteFile(const std::optional<std::string>& filePath);
    // Removes the directory at the path with its content; a file there is left alone.
    static void deleteDirectory(const std::optional<std::string>& path);

private:
    static const Logger& logger();
};
