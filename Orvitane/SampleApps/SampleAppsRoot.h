#pragma once

#include "Orvitane/SampleApps/SampleApp.h"
#include "platform/foundation/JsonSerialization.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A decoded sample-apps catalogue: {"apps": [{"id", "name", "description"?, "runtimeUrl"}, ...]}.
class SampleAppsRoot {
public:
    // Strict: the first member missing, null where not allowed, or of the wrong JSON type rejects the
    // whole document, with a description of that violation. Other members are ignored. Never throws.
    static fnd::JsonResult<std::shared_ptr<const SampleAppsRoot>> decode(std::span<const std::uint8_t> data);

    // In the document's order, duplicates included; the list's display order.
    const std::vector<std::shared_ptr<const SampleApp>>& apps() const { return m_apps; }

private:
    explicit SampleAppsRoot(std::vector<std::shared_ptr<const SampleApp>> apps) : m_apps(std::move(apps)) {}

    const std::vector<std::shared_ptr<const SampleApp>> m_apps;
};
