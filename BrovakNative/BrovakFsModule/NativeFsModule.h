#pragma once

#include "BrovakNative/Logger.h"

#include <memory>
#include <optional>
#include <string>

// The scripts' file module. Its class also removes the app's data locations for the host's wipe:
// those two operations never fail outward; they log a failed removal instead.
class NativeFsModule {
public:
    // Removes whatever is at the path, a directory with its content too; nothing when nothing is there.
    static void deleteFile(const std::optional<std::string>& filePath);
    // Removes the directory at the path with its content; a file there is left alone.
    static void deleteDirectory(const std::optional<std::string>& path);

private:
    static const Logger& logger();
};
