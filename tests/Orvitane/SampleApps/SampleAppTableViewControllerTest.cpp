/*
 * Tests the sample-app list screen through the sample_list_test fixture, which writes a downloaded
 * catalogue, shows the list, pumps the run loop and reads the rows back. Rows follow the
 * catalogue's order and fall back to a fixed description. An unreadable or empty catalogue leaves
 * an empty list and raises no alert. Choosing a row builds an app screen; the test checks its
 * bundle, runtime address and settings, the host configuration and the launch log line, and
 * returnToHomescreen brings the list back. The catalogue is read off the main thread, so the list
 * appears before its rows do.
 */
#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/BkConfiguration.h"
#include "Orvitane/GradientView.h"
#include "tests/Orvitane/SampleApps/SampleListTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace sample_list_test;

TEST_F(SampleAppTableViewControllerTest, RowsShowTheCatalogueInItsOrderWithTheDescriptionOrItsFallback) {
    // The repeated id "a" is not merged: all four entries become rows, in file order.
    writeDownloaded(R"({"apps": [
        {"id": "a", "name": "With description", "description": "Its own words", "runtimeUrl": "http://127.0.0.1:1"},
        {"id": "b", "name": "Without description", "runtimeUrl": "http://127.0.0.1:2"},
        {"id": "c", "name": "Null description", "description": null, "runtimeUrl": "http://127.0.0.1:3"},
        {"id": "a", "name": "Empty description", "description": "", "runtimeUrl": "http://127.0.0.1:4"}]})");
    auto list = showList();
    ASSERT_TRUE(list);
    auto table = list->tableView();
    EXPECT_EQ(table->numberOfSections(), 1);
    // A missing or null description falls back to "Brovak sample app", while an empty string is
    // kept as written, so the last row shows nothing.
    EXPECT_EQ(rows(*list), (std::vector<Row>{{"With description", "Its own words"},
                                             {"Without description", "Brovak sample app"},
                                             {"Null description", "Brovak sample app"},
                                             {"Empty description", ""}}));
    // Showing the list selects nothing, which selectedRow reports as -1.
    EXPECT_EQ(selectedRow(*list), -1);
    // The rows are on screen, in the navigation controller's window.
    EXPECT_NE(ui::ScreenDump::dump().find("\"Without description\""), std::string::npos);
}

// No downloaded catalogue is written, so the rows come from the config.json shipped in the
// package, in that file's order.
TEST_F(SampleAppTableViewControllerTest, TheShippedCatalogueListsTheShippedSamples) {
    auto list = showList();
    ASSERT_TRUE(list);
    EXPECT_EQ(rows(*list),
              (std::vector<Row>{
                  {"Native Modules Tour",
                   "Ships with the app, no server needed: configuration, a saved file and stored values"},
                  {"Served Notes", "Loads its bundle from its runtime server on this machine, port 8091"}}));
}

TEST_F(SampleAppTableViewControllerTest, AnEmptyOrUnreadableCatalogueGivesAnEmptyListWithoutAMessage) {
    // In the second case the download has a number where an app object belongs and the shipped
    // file is not JSON, so neither can be read.
    struct Case {
        const char* name;
        std::optional<std::string> downloaded;
        std::optional<std::string> shipped;
    } cases[] = {
        {"downloaded catalogue without apps", R"({"apps": []})", std::nullopt},
        {"both catalogues unreadable", "{\"apps\": [1]}", "not json"},
        {"no download, shipped catalogue without apps", std::nullopt, R"({"apps": []})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the support folder deletes any download left by the previous case, so each case
        // reads only what it writes.
        std::filesystem::remove_all(container.path("Library/Application Support/Brovak"));
        if (c.downloaded)
            writeDownloaded(*c.downloaded);
        // Overwrites the package's shipped catalogue for this case.
        if (c.shipped)
            support::TempContainer::write(package + "/config.json", *c.shipped);
        auto list = showList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->tableView()->numberOfSections(), 1);
        // Whatever the cause, the table keeps its one section, with zero rows.
        EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
        EXPECT_TRUE(list->tableView()->visibleCells().empty());
        // A failure shows only as the empty list, never as an alert.
        EXPECT_EQ(ui::ScreenDump::dump().find("Alert"), std::string::npos);
    }
}

TEST_F(SampleAppTableViewControllerTest,
       TheListLiesOnTheGradientUnderATransparentBarWithLargeTitlesOnlyAtFirst) {
    auto list = showList();
    ASSERT_TRUE(list);
    // The table's background is a GradientView filling the table's bounds, compared against two
    // fixed colours.
    auto background = std::dynamic_pointer_cast<GradientView>(list->tableView()->backgroundView());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->firstColor(), ui::Color(30.0 / 255, 62.0 / 255, 79.0 / 255, 1.0));
    EXPECT_EQ(background->secondColor(), ui::Color(8.0 / 255, 18.0 / 255, 24.0 / 255, 1.0));
    EXPECT_EQ(background->frame(), list->tableView()->bounds());

    auto bar = navigation->navigationBar();
    auto image = bar->backgroundImage(ui::BarMetrics::defaultMetrics);
    ASSERT_TRUE(image);
    // A zero-size background image for the default metrics is what leaves the bar transparent.
    EXPECT_EQ(image->size(), ui::Size{});
    EXPECT_TRUE(bar->prefersLargeTitles());

    // On to another screen and back: the titles stay ordinary from then on.
    navigation->pushViewController(ui::ViewController::create(), false);
    pump();
    // Pushing another screen turns large titles off, and popping back to the list does not turn
    // them on again.
    EXPECT_FALSE(bar->prefersLargeTitles());
    navigation->popViewController(false);
    pump();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_FALSE(bar->prefersLargeTitles());
}

TEST_F(SampleAppTableViewControllerTest, OutsideANavigationControllerTheListStillLoads) {
    // Taken straight from the OpenApp storyboard and made the window's root, with no navigation
    // controller around it.
    auto list = std::dynamic_pointer_cast<SampleAppTableViewController>(
        ui::Storyboard::named("OpenApp")->instantiateViewController("SampleApps"));
    ASSERT_TRUE(list);
    launcherWindow->setRootViewController(list);
    pump();
    ASSERT_TRUE(loaded(*list));
    // Without a navigation controller the catalogue still loads, giving the two shipped samples.
    EXPECT_EQ(list->tableView()->numberOfRows(0), 2);
    list->viewWillDisappear(false);
}

TEST_F(SampleAppTableViewControllerTest, AFingerOnARowDimsItsButtonFaceAndNoRowEverLooksSelected) {
    auto list = showList();
    ASSERT_TRUE(list);
    // Section 0, row 1. The cell's button draws its face with a gradient layer, and the alphas of
    // that layer's colours are read below.
    auto cell = std::dynamic_pointer_cast<SampleAppTableViewCell>(list->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    auto alphas = [&] {
        std::vector<double> result;
        for (const auto& color : cell->sampleAppButton()->gradientLayer()->colors())
            result.push_back(color.alphaComponent());
        return result;
    };
    EXPECT_EQ(alphas(), (std::vector<double>{1.0, 1.0}));

    // The centre is converted with a null destination so that it can be passed to ui::Input::press
    // as a point outside the cell's own coordinates.
    const auto centre = cell->convert(cell->bounds().center(), nullptr);
    ASSERT_TRUE(ui::Input::press(centre));
    // While pressed, both gradient colours drop to half alpha, but the cell itself is not
    // highlighted.
    EXPECT_EQ(alphas(), (std::vector<double>{0.5, 0.5}));
    EXPECT_FALSE(cell->isHighlighted());
    ui::Input::lift();
    EXPECT_EQ(alphas(), (std::vector<double>{1.0, 1.0}));

    // The lift chose the row: the segue ran, yet the cell shows no selection.
    EXPECT_EQ(selectedRow(*list), 1);
    EXPECT_FALSE(cell->isSelected());
    // Even an explicit setSelected(true) leaves the cell unselected.
    cell->setSelected(true, false);
    EXPECT_FALSE(cell->isSelected());
}

TEST_F(SampleAppTableViewControllerTest, ChoosingARowRunsItsAppWithDeveloperModeOffWhateverWasStored) {
    // Row 0 has a bundle shipped in the package, so it loads from a file URL. Row 1 has none and
    // loads from its runtime server with dev=false and minify=true in the query.
    struct Case {
        const char* name;
        int row;
        std::string bundleUrl;
        std::string runtimeUrl;
        std::string id;
    } cases[] = {
        {"shipped bundle from the package", 0,
         fnd::Url::fileURLWithPath(fnd::Bundle::main()->bundlePath() + "/Bundles/native-tour/index.bundle")
             .absoluteString(),
         "http://127.0.0.1:8092/", "native-tour"},
        {"no shipped bundle: the runtime server's, without developer mode", 1,
         "http://127.0.0.1:8091/n/index.bundle?platform=ios&dev=false&minify=true", "http://127.0.0.1:8091/",
         "served-notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Developer mode, remote debugging and a packager port are stored first. Launching turns
        // developer mode off but leaves remote debugging on.
        AppPreferences::devMode(true);
        AppPreferences::remoteDebugging(true);
        fnd::UserDefaults::standard()->set("RemoteDebuggingPackagerPort", 9999);
        oslog::LogStore::clear();
        auto list = showList();
        ASSERT_TRUE(list);
        auto app = chooseRow(c.row);
        ASSERT_TRUE(app);
        EXPECT_EQ(selectedRow(*list), c.row);
        EXPECT_EQ(app->bundleUrl().absoluteString(), c.bundleUrl);
        EXPECT_EQ(app->runtimeUrl().absoluteString(), c.runtimeUrl);
        EXPECT_EQ(app->warningsFilter(), WarningsFilter::none);
        EXPECT_EQ(app->id(), c.id);
        EXPECT_TRUE(app->enableGestures());
        EXPECT_FALSE(app->clearDataAtLaunch());
        ASSERT_TRUE(app->reactLoadingStoryboard());
        EXPECT_EQ(app->reactLoadingStoryboard()->name(), "ReactApp");
        EXPECT_FALSE(AppPreferences::devModeEnabled());
        EXPECT_TRUE(AppPreferences::remoteDebuggingEnabled());
        const auto launched = logLines("SampleApps");
        ASSERT_FALSE(launched.empty());
        EXPECT_EQ(launched.back(), "Default: Launching sample app \"" + rows(*list)[std::size_t(c.row)].name +
                                       "\" at " + c.runtimeUrl.substr(0, c.runtimeUrl.size() - 1));
        // The app screen started it: the host runs it with the sample's own data names.
        ASSERT_TRUE(AppRunner::instance()->getBridge());
        EXPECT_EQ(AppRunner::instance()->getBridge()->bundleURL(), app->bundleUrl());
        // The host takes its database name and files folder from the sample's id, e.g.
        // "served-notes" and "files/served-notes".
        EXPECT_EQ(BkConfiguration::databaseName(), c.id);
        EXPECT_EQ(BkConfiguration::filesDirectoryName(), "files/" + c.id);
        EXPECT_EQ(BkConfiguration::warningsFilter(), WarningsFilter::none);

        // Closing the app comes back to the list, with ordinary titles, and developer mode stays off.
        ASSERT_TRUE(returnToHomescreen());
        EXPECT_EQ(navigation->topViewController(), list);
        EXPECT_FALSE(launcherWindow->isHidden());
        EXPECT_FALSE(navigation->navigationBar()->prefersLargeTitles());
        EXPECT_FALSE(AppPreferences::devModeEnabled());
    }
}

TEST_F(SampleAppTableViewControllerTest, AShippedBundleWinsWhateverTheServerAndAnIdLeavingThePackageDoesNot) {
    // A bundle outside the package, where an id with ".." would lead.
    support::TempContainer::write(container.root() + "/outside/index.bundle", "console.log('escaped');");
    // And one beside the package, in a folder whose name begins with the package's.
    support::TempContainer::write(package + "-extra/index.bundle", "console.log('escaped');");
    // Row 0's id names a shipped bundle, so its invalid runtime address is never used. Rows 1 and
    // 2 have ids that would lead out of the package or into a folder beside it.
    writeDownloaded(R"({"apps": [
        {"id": "native-tour", "name": "Anywhere", "runtimeUrl": "not an address at all"},
        {"id": "../../outside", "name": "Climbing", "runtimeUrl": "127.0.0.1:7000"},
        {"id": "../../package-extra", "name": "Sidestep", "runtimeUrl": "127.0.0.1:7001"}]})");
    auto list = showList();
    ASSERT_TRUE(list);
    auto shipped = chooseRow(0);
    ASSERT_TRUE(shipped);
    // The shipped bundle wins, and the runtime host is localhost rather than anything taken from
    // the catalogue.
    EXPECT_TRUE(shipped->bundleUrl().isFileURL());
    EXPECT_EQ(shipped->runtimeUrl().host(), "localhost");
    ASSERT_TRUE(returnToHomescreen());

    auto climbing = chooseRow(1);
    ASSERT_TRUE(climbing);
    // The ".." id finds no shipped bundle, so the bundle comes from the runtime address, which has
    // gained an http scheme.
    EXPECT_EQ(climbing->bundleUrl().absoluteString(),
              "http://127.0.0.1:7000/n/index.bundle?platform=ios&dev=false&minify=true");
    EXPECT_EQ(climbing->id(), "../../outside");
    // Nothing serves it: closed from the host, under its error screen.
    AppRunner::instance()->stop();
    advance(1);

    auto sidestep = chooseRow(2);
    ASSERT_TRUE(sidestep);
    EXPECT_EQ(sidestep->bundleUrl().absoluteString(),
              "http://127.0.0.1:7001/n/index.bundle?platform=ios&dev=false&minify=true");
    pump();
    const auto lines = console();
    // Neither bundle outside the package ran, because the console never printed "escaped".
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "escaped"), lines.end());
}

TEST_F(SampleAppTableViewControllerTest, APrototypeCellOfAnotherClassOrAnUnconnectedOutletEndsTheProgram) {
    struct Case {
        const char* name;
        nlohmann::json cell;
        const char* message;
    } cases[] = {
        {"a plain table view cell",
         {{"class", "TableViewCell"}, {"reuseIdentifier", "SampleAppTableViewCell"}},
         "Dequeued cell is not an instance of SampleAppTableViewCell"},
        {"no description label",
         {{"class", "SampleAppTableViewCell"},
          {"reuseIdentifier", "SampleAppTableViewCell"},
          {"subviews", {{{"class", "Label"}, {"id", "name"}}}},
          {"outlets", {{{"property", "nameLabel"}, {"destination", "name"}}}}},
         "descriptionLabel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-scene storyboard whose table has only the case's prototype cell.
        const nlohmann::json document = {
            {"initialScene", "list"},
            {"scenes",
             {{{"id", "list"},
               {"class", "SampleAppTableViewController"},
               {"view", {{"class", "TableView"}, {"prototypeCells", {c.cell}}}}}}}};
        auto board = ui::Storyboard::fromJson("Broken", document);
        ASSERT_TRUE(board);
        // The block runs in a child process, and the message is matched against what that process
        // prints as it ends.
        EXPECT_DEATH(
            {
                auto list = std::dynamic_pointer_cast<SampleAppTableViewController>(
                    board->instantiateInitialViewController());
                launcherWindow->setRootViewController(list);
                pump();
                // The rows, and so the cells, come once the catalogue has been read.
                if (list)
                    loaded(*list);
                pump();
            },
            c.message);
    }
}

TEST_F(SampleAppTableViewControllerTest, TheListShowsAtOnceAndItsRowsOnceTheCatalogueHasBeenRead) {
    // The downloaded catalogue is a pipe: reading it takes as long as the writer below wants, so a read
    // on the main thread would hold the screen until the writer gives up.
    const std::string path = container.path("Library/Application Support/Brovak/sampleApps.json");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A FIFO stands in the downloaded catalogue's place, so the reader's open and read block until
    // the writer acts.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool listShown = false;
    bool writerSawTheList = false;
    std::thread writer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int fd = -1;
        // Retries for up to 20 seconds, one millisecond apart.
        while (fd < 0 && std::chrono::steady_clock::now() < end) {
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); // fails until a reader is there
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            std::unique_lock lock(mutex);
            // The writer holds back its data until the main thread reports the list shown, for at
            // most 10 seconds. If showing the list waited on the pipe, this wait would time out
            // and writerSawTheList would stay false.
            writerSawTheList = changed.wait_for(lock, std::chrono::seconds(10), [&] { return listShown; });
        }
        // If no reader ever opened the pipe, nothing is written and the thread still ends, so the
        // join returns.
        if (fd >= 0) {
            const std::string catalogue =
                R"({"apps": [{"id": "p", "name": "Through a pipe", "runtimeUrl": "http://127.0.0.1:1"}]})";
            [[maybe_unused]] const auto written = ::write(fd, catalogue.data(), catalogue.size());
            ::close(fd);
        }
    });

    auto list = showList(false);
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so the writer's predicate sees the change once it is notified.
        listShown = true;
    }
    changed.notify_all();
    writer.join(); // the reader is the list's own, off the main thread
    EXPECT_TRUE(writerSawTheList) << "the list waited for its catalogue before it showed";
    ASSERT_TRUE(list);
    EXPECT_EQ(navigation->topViewController(), list);
    ASSERT_TRUE(loaded(*list));
    // The pipe's single app, shown with the fallback description.
    EXPECT_EQ(rows(*list), (std::vector<Row>{{"Through a pipe", "Brovak sample app"}}));
}
