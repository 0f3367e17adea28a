#include "Orvitane/SampleApps/SampleAppsConfig.h"
#include "Orvitane/SampleApps/SampleAppsRoot.h"
#include "tests/Orvitane/SampleApps/CatalogueTest.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using catalogue_test::CatalogueTest;

class CatalogueReplacementTest : public CatalogueTest {};

namespace {

// A catalogue of about 200 kB, so that writing it is no single short moment.
std::string largeCatalogue(const std::string& tag, int count) {
    nlohmann::json apps = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        apps.push_back({{"id", tag + std::to_string(i)},
                        {"name", "Sample " + std::to_string(i)},
                        {"description", std::string(180, char('a' + i % 26))},
                        {"runtimeUrl", "http://127.0.0.1:9000/" + tag}});
    return nlohmann::json{{"apps", apps}}.dump();
}

std::optional<ino_t> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

} // namespace

// A reader that runs while a download replaces the catalogue sees the old file or the new one, whole:
// the download is written beside the file and renamed over it, so each replacement is a new file.
TEST_F(CatalogueReplacementTest, ReadersNeverSeeAPartialCatalogueWhileDownloadsReplaceIt) {
    support::LoopbackServer server;
    const std::string catalogues[] = {largeCatalogue("a", 1000), largeCatalogue("b", 1200)};
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")}});
    const std::string path = downloadedPath();

    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> bad = 0;
    std::string firstBad;
    std::thread reader([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::ifstream in(path, std::ios::binary);
            if (!in)
                continue;
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++reads;
            auto root = SampleAppsRoot::decode(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            if ((!root || (bytes != catalogues[0] && bytes != catalogues[1])) && bad++ == 0)
                firstBad = std::to_string(bytes.size()) + " bytes: " + root.errorDescription();
        }
    });

    std::optional<ino_t> previous;
    const int downloads = 6;
    for (int i = 0; i < downloads; ++i) {
        server.answer("/catalogue.json", 200, catalogues[i % 2]);
        oslog::LogStore::clear();
        SampleAppsConfig::create()->checkForUpdate();
        ASSERT_TRUE(waitForLines("SampleApps", 2)) << ::testing::PrintToString(lines("SampleApps"));
        ASSERT_EQ(lines("SampleApps")[1], "Default: Downloaded new configuration file");
        auto identity = fileIdentity(path);
        ASSERT_TRUE(identity);
        if (previous) {
            EXPECT_NE(*identity, *previous) << "download " << i << " rewrote the file in place";
        }
        previous = identity;
    }
    // Let the reader finish at least a few reads of the last file too.
    const int before = reads;
    while (reads < before + 3)
        std::this_thread::yield();
    done = true;
    reader.join();

    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0) << "first bad read: " << firstBad;
    EXPECT_EQ(support::TempContainer::read(path), catalogues[(downloads - 1) % 2]);
}
