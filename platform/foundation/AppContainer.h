#pragma once

#include <string>

namespace fnd {

// The device's home directory, the app's container: Documents/, Library/ (with Preferences/ and
// "Application Support/") and tmp/. Everything a script can reach stays inside it; the file manager
// refuses a path that resolves, after ".." and symbolic links, outside it.
// Safe from any thread.
class AppContainer {
public:
    // Makes the container at path (absolute, or relative to the working directory), creating the
    // standard folders. Called once at start; tests call it again for a fresh container.
    static bool setHome(const std::string& path);

    // The container's absolute, resolved path, without a trailing "/". Unless setHome was called, the
    // environment variable ORVI_HOME, else ~/.orvitane/device, set up on first use.
    static std::string home();

    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string preferencesDirectory();
    static std::string applicationSupportDirectory();
    static std::string temporaryDirectory();

    // Whether path, made absolute and resolved through ".." and symbolic links, is the container or
    // lies inside it. Components that do not exist yet are resolved from their deepest existing
    // ancestor, so a file about to be created is judged by where it would land.
    static bool contains(const std::string& path);

    // The absolute, resolved form of path as contains() judges it.
    static std::string resolve(const std::string& path);
};

} // namespace fnd
