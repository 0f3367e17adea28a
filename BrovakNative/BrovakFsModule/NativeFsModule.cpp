#include "BrovakNative/BrovakFsModule/NativeFsModule.h"

#include "platform/foundation/FileManager.h"

const Logger& NativeFsModule::logger() {
    static const std::shared_ptr<Logger> instance = Logger::create("NativeFsModule");
    return *instance;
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
    if (!fileManager->fileExists(*path, isDirectory) || !isDirectory)
        return;
    if (!fileManager->removeItem(*path))
        logger().error("Failed to delete directory at %{PUBLIC}@", *path);
}
