#pragma once

#include <memory>
#include <optional>
#include <string>

class SampleAppsRoot;

// One entry of the sample-apps catalogue. Made only by SampleAppsRoot::decode, fixed from then on and
// shared by reference between the store and the list.
class SampleApp {
public:
    // Names the shipped script bundle "Bundles/<id>/index.bundle" and becomes the running app's id.
    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }
    // Absent when the catalogue gives none (or null); an empty text is a description of its own.
    const std::optional<std::string>& description() const { return m_description; }
    // As the catalogue gives it; not examined here.
    const std::string& runtimeUrl() const { return m_runtimeUrl; }

private:
    friend class SampleAppsRoot;
    SampleApp(std::string id, std::string name, std::optional<std::string> description,
              std::string runtimeUrl)
        : m_id(std::move(id)), m_name(std::move(name)), m_description(std::move(description)),
          m_runtimeUrl(std::move(runtimeUrl)) {}

    const std::string m_id;
    const std::string m_name;
    const std::optional<std::string> m_description;
    const std::string m_runtimeUrl;
};
