#pragma once

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace support {

// A fresh device home in a temporary folder for the life of the object: the container is <root>/home,
// so a test can put things "outside" it under root(). Optionally makes bundlePath the main bundle.
// The standard user defaults are reopened for the new container, and again when it goes.
class TempContainer {
public:
    explicit TempContainer(std::optional<std::string> bundlePath = std::nullopt) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvi-container-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary container");
        m_root = std::filesystem::canonical(pattern).string();
        if (!fnd::AppContainer::setHome(m_root + "/home"))
            throw std::runtime_error("cannot set up the container");
        if (bundlePath)
            fnd::Bundle::setMainBundlePath(*bundlePath);
        fnd::UserDefaults::resetStandardForTesting();
    }
    ~TempContainer() {
        fnd::UserDefaults::resetStandardForTesting();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempContainer(const TempContainer&) = delete;
    TempContainer& operator=(const TempContainer&) = delete;

    // The temporary folder that holds the container.
    const std::string& root() const { return m_root; }
    std::string home() const { return m_root + "/home"; }
    // A path inside the container.
    std::string path(const std::string& relative) const { return home() + "/" + relative; }

    // Writes a file with its folders (anywhere, also outside the container), for setting up a case.
    static void write(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static std::optional<std::string> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_root;
};

} // namespace support
