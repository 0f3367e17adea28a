// The sample-apps catalogue decoder on downloaded bytes: it never throws, a failure says why, and a
// decoded catalogue encoded again decodes to an equal one.
#include "Orvitane/SampleApps/SampleAppsRoot.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <span>

namespace {
// The system never writes a catalogue; this encoder exists for the property only.
std::string encode(const SampleAppsRoot& root) {
    nlohmann::json apps = nlohmann::json::array();
    for (const auto& app : root.apps()) {
        nlohmann::json entry = {{"id", app->id()}, {"name", app->name()}, {"runtimeUrl", app->runtimeUrl()}};
        if (app->description())
            entry["description"] = *app->description();
        apps.push_back(std::move(entry));
    }
    return nlohmann::json{{"apps", std::move(apps)}}.dump();
}

bool equal(const SampleAppsRoot& a, const SampleAppsRoot& b) {
    if (a.apps().size() != b.apps().size())
        return false;
    for (size_t i = 0; i < a.apps().size(); ++i) {
        const auto &x = *a.apps()[i], &y = *b.apps()[i];
        if (x.id() != y.id() || x.name() != y.name() || x.description() != y.description() ||
            x.runtimeUrl() != y.runtimeUrl())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto root = SampleAppsRoot::decode(std::span<const uint8_t>(data, size));
    if (!root) {
        FUZZ_CHECK(!root.errorDescription().empty(), "a failure without a description");
        return 0;
    }
    const std::string text = encode(**root);
    auto again = SampleAppsRoot::decode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    FUZZ_CHECK(again.ok(), again.errorDescription() + " for " + text);
    FUZZ_CHECK(equal(**root, **again), text);
    return 0;
}
