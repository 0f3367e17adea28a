#include "BrovakNative/AppPreferences.h"
#include "Orvitane/SampleApps/SampleAppsUpdateScheduler.h"
#include "tests/Orvitane/SampleApps/SampleListTest.h"

#include <gtest/gtest.h>

using namespace sample_list_test;

class SampleAppRunTest : public SampleAppTableViewControllerTest {
protected:
    // Chooses the row on a fresh list and runs what the list built, straight through the host.
    std::shared_ptr<BrovakApp> runRow(int row) {
        auto list = showList();
        if (!list || !ui::Input::tapRow(row))
            return nullptr;
        pump();
        auto app = appForSelectedRow(*list);
        oslog::ConsoleLog::clear();
        AppRunner::instance()->start(app);
        return app;
    }
    void stopApp() {
        AppRunner::instance()->stop();
        pump();
    }

    std::string nativeTourLine(int launch) {
        const std::string note = "Note of launch " + std::to_string(launch) + " by native-tour";
        return "native-tour: Runtime: http://127.0.0.1:8090/ | Database: native-tour | Files folder: "
               "files/native-tour | Warnings: none | Launch count: " +
               std::to_string(launch) + " | Saved files/native-tour/note.txt | Read back: " + note +
               " | All native modules answered";
    }
    std::string servedNotesLine(int launch) {
        return "served-notes: Served by " + server.url("/") +
               " | Database: served-notes | Launch count: " + std::to_string(launch) +
               " | Read back: Note of launch " + std::to_string(launch) + " by served-notes";
    }
    // The shipped sample, and the served one on the loopback server.
    void useServedCatalogue() {
        server.answer("/n/index.bundle", 200, sampleSource("served-notes"));
        writeDownloaded(nlohmann::json{
            {"apps",
             {{{"id", "native-tour"},
               {"name", "Native Modules Tour"},
               {"runtimeUrl", "http://127.0.0.1:8090"}},
              {{"id", "served-notes"}, {"name", "Served Notes"}, {"runtimeUrl", server.baseUrl()}}}}}
                            .dump());
    }

    support::LoopbackServer server;
};

TEST_F(SampleAppRunTest, TheShippedSampleRunsWithoutAServerAndShowsWhatItsModulesDid) {
    AppPreferences::devMode(true);
    auto app = runRow(0);
    ASSERT_TRUE(app);
    EXPECT_EQ(waitForConsolePrefix("native-tour: "), nativeTourLine(1));
    ASSERT_TRUE(waitForScreenText("\"Read back: Note of launch 1 by native-tour\""));
    const auto screen = ui::ScreenDump::dump();
    for (const char* text : {"\"Native Modules Tour\"", "\"Database: native-tour\"", "\"Warnings: none\"",
                             "\"Launch count: 1\"", "\"All native modules answered\""})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_EQ(support::TempContainer::read(container.path("Documents/files/native-tour/note.txt")),
              "Note of launch 1 by native-tour");
    EXPECT_EQ(AppRunner::instance()->getBridge()->bundleURL(), app->bundleUrl());
    EXPECT_TRUE(server.requests().empty());

    stopApp();
    EXPECT_FALSE(AppPreferences::devModeEnabled());
}

TEST_F(SampleAppRunTest, ASampleWithoutAShippedBundleRunsFromItsRuntimeServer) {
    useServedCatalogue();
    ASSERT_TRUE(runRow(1));
    EXPECT_EQ(waitForConsolePrefix("served-notes: "), servedNotesLine(1));
    EXPECT_TRUE(waitForScreenText("\"Served by " + server.url("/") + "\""));
    const auto requests = server.requests("/n/index.bundle");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "platform=ios&dev=false&minify=true");
}

TEST_F(SampleAppRunTest, EachSampleKeepsItsDataUnderItsOwnId) {
    useServedCatalogue();
    ASSERT_TRUE(runRow(0));
    EXPECT_EQ(waitForConsolePrefix("native-tour: "), nativeTourLine(1));
    stopApp();
    ASSERT_TRUE(runRow(1));
    EXPECT_EQ(waitForConsolePrefix("served-notes: "), servedNotesLine(1));
    stopApp();
    ASSERT_TRUE(runRow(0));
    EXPECT_EQ(waitForConsolePrefix("native-tour: "), nativeTourLine(2));
    stopApp();

    EXPECT_EQ(support::TempContainer::read(container.path("Documents/files/native-tour/note.txt")),
              "Note of launch 2 by native-tour");
    EXPECT_EQ(support::TempContainer::read(container.path("Documents/files/served-notes/note.txt")),
              "Note of launch 1 by served-notes");
    EXPECT_FALSE(std::filesystem::exists(container.path("Documents/files/default")));
}

TEST_F(SampleAppRunTest, ADownloadedCatalogueShowsTheNextTimeTheListOpens) {
    const std::string downloaded = R"({"apps": [
        {"id": "served-notes", "name": "Downloaded Sample", "runtimeUrl": "http://127.0.0.1:8091"}]})";
    server.answer("/catalogue.json", 200, downloaded);
    setInfo({{"SampleAppsUpdateURL", server.url("/catalogue.json")},
             {"SampleAppsUpdateIntervalInSeconds", 600},
             {"SampleAppsUpdateToleranceInSeconds", 10}});
    SampleAppsUpdateScheduler::run();

    auto open = showList();
    ASSERT_TRUE(open);
    ASSERT_EQ(rows(*open).size(), 2u);
    advance(599);
    EXPECT_TRUE(server.requests().empty());
    advance(1);
    ASSERT_TRUE(pumpUntil([&] {
        auto lines = logLines("SampleApps");
        return std::find(lines.begin(), lines.end(), "Default: Downloaded new configuration file") !=
               lines.end();
    }));
    // The list on screen keeps what it read; the next one shows the download.
    EXPECT_EQ(rows(*open).size(), 2u);
    auto next = showList();
    ASSERT_TRUE(next);
    EXPECT_EQ(rows(*next), (std::vector<Row>{{"Downloaded Sample", "Brovak sample app"}}));
}
