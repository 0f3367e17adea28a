/*
 * Tests SampleAppsConfig, which reads the sample catalogue and downloads updates to it. The
 * CatalogueTest fixture picks a test package and its info values, a LoopbackServer stands in as
 * the update address, and the SampleApps log lines are the visible outcome. read() prefers the
 * downloaded catalogue, falls back to the package's config.json and returns no apps when both
 * fail. checkForUpdate() finishes asynchronously, so each test waits for its two log lines. A good
 * download replaces the stored file byte for byte, and every failure here leaves the stored file
 * unchanged.
 */
#include "Orvitane/SampleApps/SampleAppsConfig.h"
#include "tests/Orvitane/SampleApps/CatalogueTest.h"
#include "tests/support/Gzip.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>

using catalogue_test::CatalogueTest;
using support::LoopbackServer;
using support::TempContainer;

namespace {

// A valid one-app catalogue, used both as a stored download and as a server body.
const std::string oneApp =
    R"({"apps": [{"id": "downloaded-one", "name": "Downloaded", "runtimeUrl": "http://localhost:9000"}]})";

// Builds a loopback response with the given status, body and content type, which is plain text
// unless stated.
support::LoopbackAnswer answer(int status, std::string body, std::string contentType = "text/plain") {
    support::LoopbackAnswer result;
    result.status = status;
    result.body = std::move(body);
    result.contentType = std::move(contentType);
    return result;
}

// Keeps the apps' order, so the comparisons check order as well as membership.
std::vector<std::string> ids(const std::vector<std::shared_ptr<const SampleApp>>& apps) {
    std::vector<std::string> result;
    for (const auto& app : apps)
        result.push_back(app->id());
    return result;
}

// Each expected line is a prefix of the logged one (the second argument of error lines is the platform's
// text).
void expectLines(const std::vector<std::string>& logged, const std::vector<std::string>& expected) {
    // ASSERT_EQ returns only from this helper: a size mismatch fails the test and skips the prefix
    // checks, and the caller carries on.
    ASSERT_EQ(logged.size(), expected.size()) << ::testing::PrintToString(logged);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(logged[i].starts_with(expected[i])) << logged[i] << "\nexpected to begin with\n"
                                                        << expected[i];
}

} // namespace

class SampleAppsConfigTest : public CatalogueTest {};

TEST_F(SampleAppsConfigTest, ReadsTheDownloadThenTheShippedCatalogueThenNothing) {
    struct Case {
        const char* label;
        const char* bundle;
        std::optional<std::string> downloaded;
        std::vector<std::string> ids;
        std::vector<std::string> lines;
    };
    // An empty downloaded list is still an answer, with no fallback. An undecodable download falls
    // back to the shipped catalogue. A good download means a package without config.json is never
    // read.
    const Case cases[] = {
        {"fresh installation",
         "Catalogue",
         std::nullopt,
         {"shipped-one", "shipped-two"},
         {"Error: Unable to read the downloaded config file: The file \u201csampleApps.json\u201d "
          "couldn\u2019t be opened because there is no such file.",
          "Default: Found bundled config file, it contains 2 app(s)"}},
        {"download preferred",
         "Catalogue",
         oneApp,
         {"downloaded-one"},
         {"Default: Found downloaded config file, it contains 1 app(s)"}},
        {"empty download is an answer",
         "Catalogue",
         R"({"apps": []})",
         {},
         {"Default: Found downloaded config file, it contains 0 app(s)"}},
        {"undecodable download",
         "Catalogue",
         R"({"apps": [{"id": "x"}]})",
         {"shipped-one", "shipped-two"},
         {"Error: Unable to read the downloaded config file: The data couldn't be read because it is "
          "missing: no value for the key \"name\" in apps[0].",
          "Default: Found bundled config file, it contains 2 app(s)"}},
        {"both unreadable",
         "BrokenCatalogue",
         "<html>Not Found</html>",
         {},
         {"Error: Unable to read the downloaded config file: The data couldn't be read because it isn't in "
          "the correct format",
          "Error: Unable to read the bundled config file: The data couldn't be read because it isn't in the "
          "correct format: apps[0].id is a number where a string was expected."}},
        {"download hides a package without its catalogue",
         "NoCatalogue",
         oneApp,
         {"downloaded-one"},
         {"Default: Found downloaded config file, it contains 1 app(s)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        oslog::LogStore::clear();
        useBundle(c.bundle);
        // Deleting the Brovak folder removes the previous case's download.
        std::filesystem::remove_all(supportDirectory() + "/Brovak");
        if (c.downloaded)
            TempContainer::write(downloadedPath(), *c.downloaded);

        // A fresh instance for each case, so nothing read earlier carries over.
        const auto apps = SampleAppsConfig::create()->read();
        EXPECT_EQ(ids(apps), c.ids);
        expectLines(lines("SampleApps"), c.lines);
    }
}

TEST_F(SampleAppsConfigTest, TheShippedCatalogueIsReadable) {
    // The real resources folder rather than a test package.
    fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR);
    const auto apps = SampleAppsConfig::create()->read();
    ASSERT_FALSE(apps.empty());
    for (const auto& app : apps) {
        EXPECT_FALSE(app->id().empty());
        EXPECT_FALSE(app->name().empty());
        EXPECT_TRUE(app->runtimeUrl().starts_with("http://")) << app->runtimeUrl();
    }
    const auto log = lines("SampleApps");
    // As in the fresh-installation case, the missing download is logged before the shipped
    // catalogue's count, and only the count line is compared.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1],
              "Default: Found bundled config file, it contains " + std::to_string(apps.size()) + " app(s)");
}

TEST_F(SampleAppsConfigTest, APackageWithoutItsCatalogueEndsTheProgram) {
    useBundle("NoCatalogue");
    // Reaching a package with no config.json ends the program, with that file name in the message.
    EXPECT_DEATH(SampleAppsConfig::create()->read(), "config.json");
}

TEST_F(SampleAppsConfigTest, ADownloadIsStoredByteForByteInAFolderItCreates) {
    LoopbackServer server;
    // Odd spacing, an escape, non-ASCII text and a trailing line break: nothing may be reformatted.
    const std::string first = "{ \"apps\" :[{\"id\":\"new\",\"name\":\"Caf\u00e9 \\u00e9\",\"runtimeUrl\":"
                              "\"http://localhost:9000\", \"icon\": 1}]}\r\n";
    server.answer("/catalogue.json", answer(200, first, "application/json"));
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")}});
    // The Brovak folder does not exist yet, so the download has to create it.
    ASSERT_FALSE(std::filesystem::exists(supportDirectory() + "/Brovak"));

    SampleAppsConfig::create()->checkForUpdate();
    // checkForUpdate returns before the request completes, so the test waits until both lines are
    // logged.
    ASSERT_TRUE(waitForLines("SampleApps", 2));
    EXPECT_EQ(lines("SampleApps"), (std::vector<std::string>{"Default: Checking for updates...",
                                                             "Default: Downloaded new configuration file"}));
    // Stored exactly as received, including the spacing, the escape and the trailing CRLF.
    EXPECT_EQ(TempContainer::read(downloadedPath()), first);
    const auto requests = server.requests("/catalogue.json");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");

    oslog::LogStore::clear();
    const auto apps = SampleAppsConfig::create()->read();
    ASSERT_EQ(ids(apps), std::vector<std::string>{"new"});
    EXPECT_EQ(apps[0]->name(), "Caf\u00e9 \u00e9");
    EXPECT_EQ(lines("SampleApps"),
              std::vector<std::string>{"Default: Found downloaded config file, it contains 1 app(s)"});

    // A later download replaces the file whole.
    oslog::LogStore::clear();
    // A second answer for the same path replaces the first.
    server.answer("/catalogue.json", 200, R"({"apps": []})");
    SampleAppsConfig::create()->checkForUpdate();
    ASSERT_TRUE(waitForLines("SampleApps", 2));
    EXPECT_EQ(lines("SampleApps")[1], "Default: Downloaded new configuration file");
    // The file is now exactly the short body, and nothing from the longer first download remains.
    EXPECT_EQ(TempContainer::read(downloadedPath()), R"({"apps": []})");
}

TEST_F(SampleAppsConfigTest, AnErrorStatusOrABodyThatIsNoCatalogueLeavesTheStoredDownload) {
    LoopbackServer server;
    struct Case {
        const char* label;
        std::optional<support::LoopbackAnswer> answer; // none: the server's 404
        std::string reason;
    };
    const Case cases[] = {
        {"404", std::nullopt, "The server answered with HTTP status 404."},
        {"500 with a catalogue", answer(500, R"({"apps": []})"), "The server answered with HTTP status 500."},
        {"200 with a page", answer(200, "<html>maintenance</html>"),
         "The data couldn't be read because it isn't in the correct format"},
        {"200 with an app lacking its address", answer(200, R"({"apps": [{"id": "a", "name": "A"}]})"),
         "The data couldn't be read because it is missing: no value for the key \"runtimeUrl\" in apps[0]."},
        {"200 empty", answer(200, ""), "The data couldn't be read because it isn't in the correct format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        oslog::LogStore::clear();
        // Each case gets its own path, "/0.json" to "/4.json". The 404 case therefore has no
        // answer registered, and each path sees exactly one request.
        const std::string path = std::string("/") + std::to_string(&c - cases) + ".json";
        if (c.answer)
            server.answer(path, *c.answer);
        useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url(path)}});
        // This stored download is the one that must survive the failed check.
        TempContainer::write(downloadedPath(), oneApp);

        SampleAppsConfig::create()->checkForUpdate();
        ASSERT_TRUE(waitForLines("SampleApps", 2));
        expectLines(lines("SampleApps"),
                    {"Default: Checking for updates...",
                     "Error: Error checking for updates for the configuration file: " + c.reason});
        // Whether the failure was a status, a format or a missing key, the stored file is
        // unchanged.
        EXPECT_EQ(TempContainer::read(downloadedPath()), oneApp);
        EXPECT_EQ(server.requests(path).size(), 1u);
    }
}

TEST_F(SampleAppsConfigTest, ATransportErrorLeavesTheStoredDownload) {
    auto server = std::make_unique<LoopbackServer>();
    const std::string url = server->url("/catalogue.json");
    // Resetting the server stops it listening while its URL is kept, so the request fails in
    // transport.
    server.reset(); // nothing listens there any more
    useBundle("Catalogue", {{"SampleAppsUpdateURL", url}});
    TempContainer::write(downloadedPath(), oneApp);

    SampleAppsConfig::create()->checkForUpdate();
    ASSERT_TRUE(waitForLines("SampleApps", 2));
    expectLines(lines("SampleApps"), {"Default: Checking for updates...",
                                      "Error: Error checking for updates for the configuration file: "});
    // The platform's error text follows the prefix, so the line is longer than the prefix alone.
    EXPECT_GT(lines("SampleApps")[1].size(),
              std::string("Error: Error checking for updates for the configuration file: ").size());
    EXPECT_EQ(TempContainer::read(downloadedPath()), oneApp);
}

TEST_F(SampleAppsConfigTest, WithoutAnUpdateAddressNothingIsRequested) {
    // A null value leaves the key out. The others are a number, a boolean, an empty string, text
    // with a space and an array, and none is taken as the update address.
    const nlohmann::json values[] = {nullptr, 42, true, "", "two words", nlohmann::json::array({"http://x"})};
    for (const auto& value : values) {
        SCOPED_TRACE(value.dump());
        oslog::LogStore::clear();
        useBundle("Catalogue", value.is_null() ? nlohmann::json::object()
                                               : nlohmann::json{{"SampleAppsUpdateURL", value}});

        SampleAppsConfig::create()->checkForUpdate();
        EXPECT_EQ(lines("SampleApps"),
                  (std::vector<std::string>{"Default: Checking for updates...",
                                            "Error: Unable to read the update URL from info.plist"}));
        // With no address, nothing is downloaded and the support folder is never created.
        EXPECT_FALSE(std::filesystem::exists(supportDirectory() + "/Brovak"));
    }
}

TEST_F(SampleAppsConfigTest, AFileThatCannotBeWrittenIsLoggedWithItsAddressKeptPrivate) {
    LoopbackServer server;
    server.answer("/catalogue.json", 200, oneApp);
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")}});
    const char* cases[] = {"the folder is a file", "the file is a folder"};
    for (const char* label : cases) {
        SCOPED_TRACE(label);
        oslog::LogStore::clear();
        std::filesystem::remove_all(supportDirectory() + "/Brovak");
        // The first case puts a file where the Brovak folder should be; the second puts a folder
        // at the catalogue file's own path.
        if (std::string(label) == cases[0])
            TempContainer::write(supportDirectory() + "/Brovak", "in the way");
        else
            std::filesystem::create_directories(downloadedPath());

        SampleAppsConfig::create()->checkForUpdate();
        ASSERT_TRUE(waitForLines("SampleApps", 2));
        const auto log = lines("SampleApps");
        expectLines(log, {"Default: Checking for updates...",
                          "Error: Error writing the downloaded configuration file to <private>: "});
        // Apart from the <private> placeholder, the line must not contain "Application", so the
        // storage path is not spelled out.
        EXPECT_EQ(log[1].find("Application"), std::string::npos) << log[1];
    }
    // The failed write left the second case's folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(downloadedPath()));
}

TEST_F(SampleAppsConfigTest, ADownloadPastTheLimitUnpackedLeavesTheStoredCatalogue) {
    LoopbackServer server;
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")}});
    TempContainer::write(downloadedPath(), oneApp);
    // A valid catalogue each time; the padding is white space.
    auto padded = [](std::uint64_t spaces, bool packed) {
        // Each body is a valid empty catalogue padded with spaces, sent either plain or
        // gzip-compressed with a Content-Encoding header.
        const std::string head = R"({"apps": [])";
        support::LoopbackAnswer result;
        if (packed) {
            result.body = support::gzipped(head, ' ', spaces, "}");
            result.headers = {{"Content-Encoding", "gzip"}};
        } else {
            result.body = head + std::string(spaces, ' ') + "}";
        }
        result.contentType = "application/octet-stream";
        return result;
    };
    // The head {"apps": [] is 11 bytes and the closing brace is 1. Padding with limit - 12 spaces
    // therefore makes a body of exactly limit bytes, and limit - 12 + 1 is one byte over.
    const std::uint64_t limit = SampleAppsConfig::maximumDownloadLength;
    // The second case pads with 64 << 20 = 67108864 spaces. It is refused once unpacked, so the
    // limit counts unpacked bytes.
    struct Case {
        const char* name;
        support::LoopbackAnswer answer;
    } cases[] = {
        {"one byte over the limit", padded(limit - 12 + 1, false)},
        // 64 KiB on the wire.
        {"64 MiB once unpacked", padded(std::uint64_t(64) << 20, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oslog::LogStore::clear();
        server.answer("/catalogue.json", c.answer);
        SampleAppsConfig::create()->checkForUpdate();
        ASSERT_TRUE(waitForLines("SampleApps", 2));
        EXPECT_EQ(lines("SampleApps"),
                  (std::vector<std::string>{
                      "Default: Checking for updates...",
                      "Error: Error checking for updates for the configuration file: resource exceeds maximum size"}));
        // In both cases the earlier stored catalogue is left as it was.
        EXPECT_EQ(TempContainer::read(downloadedPath()), oneApp);
    }
    // At the limit exactly, packed or not, the download is stored.
    for (const bool packed : {false, true}) {
        oslog::LogStore::clear();
        // Exactly limit bytes after unpacking is still accepted.
        server.answer("/catalogue.json", padded(limit - 12, packed));
        SampleAppsConfig::create()->checkForUpdate();
        ASSERT_TRUE(waitForLines("SampleApps", 2));
        EXPECT_EQ(lines("SampleApps")[1], "Default: Downloaded new configuration file") << packed;
        // The stored size equals the limit in both runs, so the packed body was saved unpacked.
        EXPECT_EQ(std::filesystem::file_size(downloadedPath()), limit) << packed;
    }
}
