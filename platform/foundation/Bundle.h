#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace fnd {

// The application package: a directory holding Info.plist and the resources, found by name.
// Safe from any thread.
class Bundle {
public:
    // The package installed beside the program. Unless setMainBundlePath was called, the environment
    // variable ORVI_BUNDLE, else "Resources" in the executable's directory.
    static std::shared_ptr<Bundle> main();
    static void setMainBundlePath(const std::string& path);
    static std::shared_ptr<Bundle> create(const std::string& path);

    const std::string& bundlePath() const { return m_path; }

    // The file name + "." + ext (name alone when ext is empty) in the package, when it exists. name
    // may hold subfolders ("Bundles/<id>/index"); a name that leads outside the package finds nothing.
    std::optional<std::string> path(const std::string& forResource, const std::string& ofType) const;

    // Info.plist as a dictionary (PropertyList.h representation); empty when missing or unreadable.
    const nlohmann::json& infoDictionary() const;
    std::optional<nlohmann::json> object(const std::string& forInfoDictionaryKey) const;
    // CFBundleIdentifier when it is a non-empty text.
    std::optional<std::string> bundleIdentifier() const;

private:
    explicit Bundle(std::string path);

    std::string m_path;
    mutable std::once_flag m_infoOnce;
    mutable nlohmann::json m_info = nlohmann::json::object();
};

} // namespace fnd
