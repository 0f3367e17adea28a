#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/LogStore.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/TempContainer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace catalogue_test {

// A fresh container whose main bundle is a copy of one of the fixture bundles, with extra
// information-list values (such as an update address on the loopback server).
class CatalogueTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        oslog::LogStore::clear();
    }

    void useBundle(const std::string& fixture, const nlohmann::json& extraInfo = nlohmann::json::object()) {
        const std::string bundle = container.root() + "/" + fixture;
        std::filesystem::remove_all(bundle);
        std::filesystem::copy(fixturePath(fixture), bundle, std::filesystem::copy_options::recursive);
        auto info = fnd::PropertyList::readFile(bundle + "/Info.plist").value();
        info.update(extraInfo);
        support::TempContainer::write(bundle + "/Info.plist", fnd::PropertyList::toXml(info).value());
        fnd::Bundle::setMainBundlePath(bundle);
    }
    static std::string fixturePath(const std::string& fixture) {
        return std::string(ORVI_SOURCE_DIR) + "/tests/Orvitane/SampleApps/bundles/" + fixture;
    }

    std::string supportDirectory() const { return container.path("Library/Application Support"); }
    std::string downloadedPath() const { return supportDirectory() + "/Brovak/sampleApps.json"; }

    // The log's entries of one category, as "<Level>: <message>".
    static std::vector<std::string> lines(const std::string& category) {
        std::vector<std::string> result;
        for (const auto& entry : oslog::LogStore::entries()) {
            if (entry.category == category)
                result.push_back(std::string(oslog::levelName(entry.level)) + ": " + entry.message);
        }
        return result;
    }
    // The bound only ends a hang: a check that moves megabytes takes many times longer under a
    // sanitizer, and more so beside other tests.
    bool waitForLines(const std::string& category, size_t count) {
        return pumpUntil([&] { return lines(category).size() >= count; }, 60);
    }

    support::TempContainer container;
};

} // namespace catalogue_test
