/*
 * Takes one piece of the launcher's wiring out of a fresh copy of the package, either a whole file
 * or one snippet of a storyboard. It then expects the program to die with a message that names the
 * missing piece. Each case names the file, the text removed, whether the tutorial counts as seen,
 * and what is done after launch to reach the broken piece. useBrokenPackage must come before run,
 * because the launch reads the copied package.
 */
#include "Orvitane/About/AboutViewController.h"
#include "platform/ui/Storyboard.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// A package with one piece of the launcher's wiring taken out, and what ends the program then.
struct WiringCase {
    const char* name;
    const char* file;    // in the package
    const char* removed; // the text taken out of it; the whole file when empty
    bool tutorialSeen;
    const char* act; // what is done after the launch: "" (nothing), "next", "about"
    const char* message;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const WiringCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingWiringTest : public launchertest::LauncherTest,
                          public ::testing::WithParamInterface<WiringCase> {
protected:
    void useBrokenPackage() {
        // With no entries, infoPlistWith returns the shipped information list unchanged, so only
        // the removed piece differs from the resources.
        usePackage(launchertest::infoPlistWith({}));
        auto path = container->root() + "/package/" + GetParam().file;
        std::string removed = GetParam().removed;
        if (removed.empty()) {
            ASSERT_TRUE(std::filesystem::remove(path)) << path;
            return;
        }
        auto text = support::TempContainer::read(path).value_or("");
        auto at = text.find(removed);
        // The snippet must be present, so a storyboard whose text has changed fails here rather
        // than passing with its wiring intact.
        ASSERT_NE(at, std::string::npos) << removed;
        text.erase(at, removed.size());
        support::TempContainer::write(path, text);
    }
    void run() {
        std::string act = GetParam().act;
        // Loading the About screen's view from the storyboard is enough to reach its outlets; the
        // launcher is not started.
        if (act == "about") {
            auto about = ui::Storyboard::named("OpenApp")->instantiateViewController("About");
            about->view();
            return;
        }
        fnd::UserDefaults::resetStandardForTesting();
        // Storing false sends the launch to the start screen; the tutorial cases keep the default,
        // so the tutorial appears.
        if (GetParam().tutorialSeen)
            fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
        ui::launchApplication("AppDelegate", *fnd::Bundle::main(), nlohmann::json::object());
        pump();
        if (act == "next")
            ui::Input::tap("next_button");
    }
};

} // namespace

TEST_P(MissingWiringTest, EndsTheProgramWithAMessageThatNamesIt) {
    // The threadsafe style re-runs the test binary for the child process instead of forking the
    // current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    useBrokenPackage();
    // The expected message is a regular expression matched against what the child writes to
    // stderr.
    EXPECT_DEATH(run(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, MissingWiringTest,
    ::testing::Values(WiringCase{"HelpIcon", "Images/Help Icon.png", "", true, "", "Help Icon"},
                      WiringCase{"AboutOutlet", "OpenApp.storyboard",
                                 R"(,
        { "property": "howtoButton", "destination": "howto" })",
                                 true, "about", "howtoButton is not connected"},
                      WiringCase{
                          "EmbeddedPager", "LaunchTutorial.storyboard",
                          R"({ "kind": "embed", "container": "pagerContainer", "destination": "pager" },)",
                          false, "", "no tutorial pager was embedded"},
                      WiringCase{"PagerDataSource", "LaunchTutorial.storyboard",
                                 R"({ "property": "dataSource", "destination": "pages" })", false, "",
                                 "has no TutorialDataSource"},
                      WiringCase{"TutorialButton", "LaunchTutorial.storyboard",
                                 R"({ "property": "skipButton", "destination": "skip" },)", false, "next",
                                 "skip or next button is not connected"}),
    [](const auto& info) { return std::string(info.param.name); });
