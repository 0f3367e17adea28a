/*
 * End-to-end tests of running sample apps from the sample list: the shipped sample with no server,
 * a served one from the loopback server, one data folder per sample, and a downloaded catalogue
 * that shows only when the list is opened again. The fixture builds on
 * SampleAppTableViewControllerTest: runRow opens a fresh list and chooses a row, stopApp returns
 * to the list, and the two line builders give the exact console summary each sample prints for a
 * given launch count. The last test starts the whole application from launch and moves through its
 * screens by tapping.
 */
#include "BrovakNative/AppPreferences.h"
#include "Orvitane/SampleApps/SampleAppsUpdateScheduler.h"
#include "platform/ui/ApplicationMain.h"
#include "tests/Orvitane/SampleApps/SampleListTest.h"

#include <gtest/gtest.h>

using namespace sample_list_test;

class SampleAppRunTest : public SampleAppTableViewControllerTest {
protected:
    // Chooses the row on a fresh list; the app screen runs what the list built.
    std::shared_ptr<BrovakApp> runRow(int row) {
        // The console is cleared first, so waitForConsolePrefix finds this run's summary and not
        // the one from an earlier launch; nullptr means the list did not show.
        oslog::ConsoleLog::clear();
        return showList() ? chooseRow(row) : nullptr;
    }
    // Returning home must leave the list controller on top of the navigation stack, where the next
    // runRow expects it.
    void stopApp() {
        ASSERT_TRUE(returnToHomescreen());
        ASSERT_TRUE(std::dynamic_pointer_cast<SampleAppTableViewController>(navigation->topViewController()));
    }

    // The launch count goes up by one for each run of native-tour and also appears in the note it
    // saves and reads back; launch 2 gives "Launch count: 2" and "Note of launch 2 by
    // native-tour".
    std::string nativeTourLine(int launch) {
        const std::string note = "Note of launch " + std::to_string(launch) + " by native-tour";
        return "native-tour: Runtime: http://127.0.0.1:8092/ | Database: native-tour | Files folder: "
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
        // native-tour is listed first and served-notes second, so row 0 runs the shipped bundle
        // and row 1 fetches /n/index.bundle from the loopback server.
        server.answer("/n/index.bundle", 200, sampleSource("served-notes"));
        writeDownloaded(nlohmann::json{
            {"apps",
             {{{"id", "native-tour"},
               {"name", "Native Modules Tour"},
               {"runtimeUrl", "http://127.0.0.1:8092"}},
              {{"id", "served-notes"}, {"name", "Served Notes"}, {"runtimeUrl", server.baseUrl()}}}}}
                            .dump());
    }

    support::LoopbackServer server;
};

// Developer mode is switched on before the run and is found off once the app has stopped; no
// request reaches the server at any point.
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

// The served sample fetches its bundle once, with dev=false&minify=true.
TEST_F(SampleAppRunTest, ASampleWithoutAShippedBundleRunsFromItsRuntimeServer) {
    useServedCatalogue();
    ASSERT_TRUE(runRow(1));
    EXPECT_EQ(waitForConsolePrefix("served-notes: "), servedNotesLine(1));
    EXPECT_TRUE(waitForScreenText("\"Served by " + server.url("/") + "\""));
    const auto requests = server.requests("/n/index.bundle");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "platform=ios&dev=false&minify=true");
}

// Running 0, 1, 0 gives native-tour a launch count of 2 and served-notes one of 1, each note in
// its own folder; the default files folder is never created.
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

// With an interval of 600 seconds, nothing is requested at 599 and the download comes at 600. The
// entry has no description, and its row shows "Brovak sample app".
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

namespace {

// The screen a person sees in the application's window: through presentations and navigation stacks.
std::shared_ptr<ui::ViewController> visibleScreen() {
    // Follows presented controllers first, then navigation tops, until neither is left; a
    // navigation controller with a sheet presented on it gives the sheet.
    auto screen = ui::Application::shared()->delegate()->window()->rootViewController();
    while (screen) {
        if (auto presented = screen->presentedViewController())
            screen = presented;
        else if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen))
            screen = nav->topViewController();
        else
            break;
    }
    return screen;
}

} // namespace

TEST_F(SampleAppRunTest, FromAFirstStartTheShippedSampleRunsAndANewCatalogueShowsAfterTheTimer) {
    server.answer("/sampleApps.json", 200, R"({"apps": [
        {"id": "native-tour", "name": "Downloaded Tour", "description": "From the catalogue server",
         "runtimeUrl": "http://127.0.0.1:8092"}]})");
    setInfo({{"SampleAppsUpdateURL", server.url("/sampleApps.json")},
             {"SampleAppsUpdateIntervalInSeconds", 600},
             {"SampleAppsUpdateToleranceInSeconds", 10}});
    // The user defaults are emptied before launch, so the application starts as on a first start,
    // with the tutorial that "Skip" passes.
    fnd::UserDefaults::resetStandardForTesting();
    ASSERT_TRUE(ui::launchApplication("AppDelegate", *fnd::Bundle::main(), nlohmann::json::object()));
    pump();

    // Tutorial, start screen, list.
    ASSERT_TRUE(ui::Input::tap("Skip"));
    advance(1);
    ASSERT_TRUE(ui::Input::tap("Sample apps"));
    advance(1);
    auto list = std::dynamic_pointer_cast<SampleAppTableViewController>(visibleScreen());
    ASSERT_TRUE(list) << ui::ScreenDump::dump();
    ASSERT_TRUE(loaded(*list));
    ASSERT_EQ(rows(*list).size(), 2u);
    EXPECT_EQ(rows(*list)[0].name, "Native Modules Tour");

    // The shipped sample, with no server at all, and back.
    ASSERT_TRUE(ui::Input::tapRow(0));
    advance(1);
    ASSERT_TRUE(waitForScreenText("\"Read back: Note of launch 1 by native-tour\""))
        << ui::ScreenDump::dump();
    EXPECT_NE(ui::ScreenDump::dump().find("\"Launch count: 1\""), std::string::npos);
    ASSERT_TRUE(returnToHomescreen());
    EXPECT_EQ(visibleScreen(), list);
    EXPECT_TRUE(ui::Input::find("Native Modules Tour"));
    EXPECT_FALSE(AppPreferences::devModeEnabled());

    // Start-up scheduled the catalogue timer: one interval after launch the download replaces the
    // shipped catalogue, and the list shows it the next time it opens.
    EXPECT_TRUE(server.requests("/sampleApps.json").empty());
    // One interval after launch the timer that start-up scheduled downloads the catalogue, while
    // the list on screen keeps its two rows.
    advance(600);
    ASSERT_TRUE(pumpUntil([&] {
        auto lines = logLines("SampleApps");
        return std::find(lines.begin(), lines.end(), "Default: Downloaded new configuration file") !=
               lines.end();
    }));
    EXPECT_EQ(rows(*list).size(), 2u);
    ASSERT_TRUE(ui::Input::tap("BackButton"));
    advance(1);
    ASSERT_TRUE(ui::Input::tap("Sample apps"));
    advance(1);
    auto next = std::dynamic_pointer_cast<SampleAppTableViewController>(visibleScreen());
    ASSERT_TRUE(next);
    ASSERT_TRUE(loaded(*next));
    // Opening the list again builds a new controller, and that is the one that reads the
    // downloaded catalogue.
    EXPECT_NE(next, list);
    EXPECT_EQ(rows(*next), (std::vector<Row>{{"Downloaded Tour", "From the catalogue server"}}));
}
