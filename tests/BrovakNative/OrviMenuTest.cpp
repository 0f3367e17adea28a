/*
 * Tests of the app menu that AppRunner shows over a running app: which items show and in what
 * order, their styles and accessibility identifiers, what each item does, and how the sheets are
 * built again, replaced and released. Each test serves a small script from the loopback server and
 * starts it through startApp, opens the menu with showAppMenu, finds the sheet on screen with
 * shownSheet and taps items by title. tap advances the clock one second, so the tapped handler's
 * work has run before the test checks it. Item and its two operators let a sheet's actions be
 * compared as one vector, with readable failure output.
 */
#include "BrovakNative/Menu/OrviMenu.h"
#include "BrovakNative/AppPreferences.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"
#include "tests/BrovakNative/HostTest.h"

using namespace hosttest;

namespace {

// One action as the tests see it: a missing title or identifier becomes an empty string, so a
// whole sheet can be compared with a literal vector.
struct Item {
    std::string title;
    ui::AlertActionStyle style;
    std::string identifier;
};

class OrviMenuTest : public HostTest {
protected:
    // Waiting for "loaded" means the bridge has run the script before any test opens the menu; the
    // app URL is stored before start.
    void startApp() {
        AppPreferences::setAppUrl(server.baseUrl());
        serveScript("/app.js", "console.log('loaded'); AppRegistry.registerComponent('App', () => 'app');");
        AppRunner::instance()->start(app(server.url("/app.js")));
        ASSERT_TRUE(waitForConsole("loaded"));
    }
    static std::vector<Item> items(const ui::AlertController& sheet) {
        std::vector<Item> out;
        for (auto& a : sheet.actions())
            out.push_back(
                {a->title().value_or(""), a->style(), getAcAccessibilityIdentifier(*a).value_or("")});
        return out;
    }
    // Returns the first action with this title, or nullptr; an action without a title never
    // matches.
    static std::shared_ptr<ui::AlertAction> action(const ui::AlertController& sheet,
                                                   const std::string& title) {
        for (auto& a : sheet.actions())
            if (a->title() == title)
                return a;
        return nullptr;
    }
    // A failed ASSERT here only returns from tap, so the calling test carries on unless it checks
    // for a fatal failure itself.
    void tap(const std::shared_ptr<ui::AlertController>& sheet, const std::string& title) {
        ASSERT_TRUE(sheet) << "no sheet on screen to tap " << title;
        auto a = action(*sheet, title);
        ASSERT_TRUE(a) << title;
        sheet->tapAction(a);
        advance(1);
    }
};

// EXPECT_EQ on std::vector<Item> needs this; it sits in the same namespace as Item, so lookup
// finds it.
bool operator==(const Item& a, const Item& b) {
    return a.title == b.title && a.style == b.style && a.identifier == b.identifier;
}
// Only the title and identifier are printed, so two items that differ only in style print the
// same.
std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << i.title << "/" << i.identifier;
}

const auto defaultStyle = ui::AlertActionStyle::defaultStyle;

} // namespace

// On the default phone idiom the menu is an action sheet of three items, with Cancel last.
TEST_F(OrviMenuTest, OutsideDeveloperModeOnlyTheBasicItemsShow) {
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "App menu");
    EXPECT_EQ(sheet->message(), "");
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::actionSheet);
    EXPECT_EQ(items(*sheet), (std::vector<Item>{{"Refresh", defaultStyle, "reload_button"},
                                                {"Return To Homescreen", defaultStyle, "close_button"},
                                                {"Cancel", ui::AlertActionStyle::cancel, "cancel_button"}}));
    // Once on screen, every item's view carries the item's identifier.
    for (auto& a : sheet->actions())
        EXPECT_EQ(a->representer()->accessibilityIdentifier(), getAcAccessibilityIdentifier(*a));
}

// Developer mode puts its three items before the basic ones, and "Advanced settings" presents a
// second sheet; "Back" returns to the very same first sheet object.
TEST_F(OrviMenuTest, DeveloperModeAddsItsItemsFirstAndTheAdvancedSheet) {
    AppPreferences::devMode(true);
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(items(*sheet),
              (std::vector<Item>{{"Advanced settings", defaultStyle, "advanced_settings_button"},
                                 {"Enable remote JS debugging", defaultStyle, "remote_debugging_button"},
                                 {"Toggle Element Inspector", defaultStyle, "toggle_inspector_button"},
                                 {"Refresh", defaultStyle, "reload_button"},
                                 {"Return To Homescreen", defaultStyle, "close_button"},
                                 {"Cancel", ui::AlertActionStyle::cancel, "cancel_button"}}));

    tap(sheet, "Advanced settings");
    auto advanced = shownSheet();
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->title(), "Advance settings");
    EXPECT_EQ(items(*advanced),
              (std::vector<Item>{{"Clear data", ui::AlertActionStyle::destructive, "clear_data_button"},
                                 {"Back", ui::AlertActionStyle::cancel, "cancel_button"}}));
    EXPECT_TRUE(action(*advanced, "Clear data")->isEnabled());

    tap(advanced, "Back");
    EXPECT_EQ(shownSheet(), sheet);
}

// Clear data removes the whole Documents/files/default folder, not just the file, and then the
// bundle loads again, so "loaded" appears a second time.
TEST_F(OrviMenuTest, ClearDataWipesThenReloads) {
    AppPreferences::devMode(true);
    startApp();
    support::TempContainer::write(container.path("Documents/files/default/x"), "x");
    AppRunner::instance()->showAppMenu();
    tap(shownSheet(), "Advanced settings");
    tap(shownSheet(), "Clear data");
    EXPECT_FALSE(std::filesystem::exists(container.path("Documents/files/default")));
    ASSERT_TRUE(pumpUntil([&] { return consoleCount("loaded") == 2; }));
}

// With remote debugging stored as on, the item offers the opposite: "Disable". Tapping it stores
// off and restarts the bridge with a bundle URL on the server's base address with
// dev=true&minify=false.
TEST_F(OrviMenuTest, TheRemoteDebuggingItemSwitchesToTheOppositeOfTheStoredState) {
    AppPreferences::devMode(true);
    AppPreferences::remoteDebugging(true);
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(action(*sheet, "Disable remote JS debugging"));
    tap(sheet, "Disable remote JS debugging");
    EXPECT_FALSE(AppPreferences::remoteDebuggingEnabled());
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->bundleURL()->absoluteString(),
              server.baseUrl() + "/n/index.bundle?platform=ios&dev=true&minify=false");

    // The restarted app's menu offers to switch it on again, and then asks the packager port.
    AppRunner::instance()->showAppMenu();
    auto next = shownSheet();
    ASSERT_TRUE(next);
    tap(next, "Enable remote JS debugging");
    EXPECT_TRUE(AppPreferences::remoteDebuggingEnabled());
    EXPECT_EQ(AppRunner::instance()->getBridge()->bundleURL()->port(), 8083);
}

// The stored value starts off, so one tap stores on, and the dev settings show the inspector;
// toggling twice would hide it again.
TEST_F(OrviMenuTest, ToggleElementInspectorStoresTheOppositeAndTogglesOnce) {
    AppPreferences::devMode(true);
    startApp();
    AppRunner::instance()->showAppMenu();
    tap(shownSheet(), "Toggle Element Inspector");
    EXPECT_TRUE(AppPreferences::isElementInspectorEnabled());
    EXPECT_TRUE(AppRunner::instance()->getBridge()->devSettings()->isElementInspectorShown());
}

// The watcher records whether the error screen was still showing at the first viewWillAppear of
// the launcher's root controller, which is when the host stops; the test demands it was already
// dismissed.
TEST_F(OrviMenuTest, ReturnToHomescreenDismissesTheErrorScreenBeforeTheHostStops) {
    // The launcher's screen appears again as the host stops: the first thing the host does then.
    struct Watcher : ui::ViewController {
        void viewWillAppear(bool animated) override {
            ui::ViewController::viewWillAppear(animated);
            if (onAppear)
                onAppear();
        }
        std::function<void()> onAppear;
    };
    auto watcher = std::shared_ptr<Watcher>(new Watcher);
    launcherWindow->setRootViewController(watcher);
    startApp();
    auto bridge = AppRunner::instance()->getBridge();
    bridge->errorScreen()->showErrorMessage(std::string("broken"), std::string("details"));
    pump();
    ASSERT_TRUE(bridge->errorScreen()->isShowing());
    // Left empty until the first appearance, so the ASSERT below fails if the launcher's screen
    // never appeared at all.
    std::optional<bool> showingAsTheHostStopped;
    watcher->onAppear = [&] {
        if (!showingAsTheHostStopped)
            showingAsTheHostStopped = bridge->errorScreen()->isShowing();
    };
    AppRunner::instance()->showAppMenu();
    tap(shownSheet(), "Return To Homescreen");
    ASSERT_TRUE(showingAsTheHostStopped);
    EXPECT_FALSE(*showingAsTheHostStopped);
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_FALSE(AppRunner::instance()->getBridge());
    EXPECT_FALSE(launcherWindow->isHidden());
}

TEST_F(OrviMenuTest, RefreshReloadsTheBundle) {
    startApp();
    AppRunner::instance()->showAppMenu();
    tap(shownSheet(), "Refresh");
    EXPECT_TRUE(pumpUntil([&] { return consoleCount("loaded") == 2; }));
}

// A second showAppMenu while the menu is on screen leaves the same sheet on top and presents
// nothing over it.
TEST_F(OrviMenuTest, AMenuAlreadyOnScreenGetsNoSecondSheet) {
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    AppRunner::instance()->showAppMenu();
    EXPECT_EQ(shownSheet(), sheet);
    EXPECT_FALSE(sheet->presentedViewController());
}

// Four full openings go through the advanced sheet and back, then Cancel; weak pointers record
// both sheets of each. After a fifth opening builds the menu again, all eight must have been
// released.
TEST_F(OrviMenuTest, EachOpeningReleasesTheSheetsOfTheOneBefore) {
    AppPreferences::devMode(true);
    startApp();
    std::vector<std::weak_ptr<ui::AlertController>> sheets;
    for (int opening = 0; opening < 4; ++opening) {
        AppRunner::instance()->showAppMenu();
        auto sheet = shownSheet();
        ASSERT_TRUE(sheet);
        // Through the advanced sheet and back, so that both handlers of the build have run.
        tap(sheet, "Advanced settings");
        auto advanced = shownSheet();
        ASSERT_TRUE(advanced);
        ASSERT_NE(advanced, sheet);
        tap(advanced, "Back");
        ASSERT_EQ(shownSheet(), sheet);
        tap(sheet, "Cancel");
        ASSERT_FALSE(shownSheet());
        sheets.push_back(sheet);
        sheets.push_back(advanced);
    }
    AppRunner::instance()->showAppMenu();
    ASSERT_TRUE(shownSheet());
    for (size_t i = 0; i < sheets.size(); ++i)
        EXPECT_TRUE(sheets[i].expired()) << "sheet " << i << " of an earlier opening is still alive";
}

// The second showAppMenu builds the menu again without presenting it; the handlers of the sheet
// still on screen must still open the advanced sheet and come back.
TEST_F(OrviMenuTest, ASheetStillOnScreenKeepsWorkingWhenTheMenuIsBuiltAgain) {
    AppPreferences::devMode(true);
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    AppRunner::instance()->showAppMenu(); // built anew, not presented: the first sheet stays on top
    ASSERT_EQ(shownSheet(), sheet);
    tap(sheet, "Advanced settings");
    auto advanced = shownSheet();
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->title(), "Advance settings");
    tap(advanced, "Back");
    EXPECT_EQ(shownSheet(), sheet);
}

// On the pad idiom both the menu and the advanced sheet use the alert style.
TEST_F(OrviMenuTest, OnATabletTheMenuIsAnAlert) {
    ui::Device::current()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    AppPreferences::devMode(true);
    startApp();
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::alert);
    tap(sheet, "Advanced settings");
    EXPECT_EQ(shownSheet()->preferredStyle(), ui::AlertControllerStyle::alert);
}

TEST_F(OrviMenuTest, WithNoRunningAppTheMenuNeitherOpensNorChangesItsHandlers) {
    AppPreferences::devMode(true);
    startApp();
    auto menu = OrviMenu::create();
    auto marker = [](const std::shared_ptr<ui::AlertAction>&) {};
    // std::function::target returns nullptr when it holds another type, so this is true only while
    // both handlers still hold the marker lambda.
    auto markersKept = [&] {
        return menu->showAlertHandler() && menu->showAlertHandler()->target<decltype(marker)>() &&
               menu->showAdvancedAlertHandler() &&
               menu->showAdvancedAlertHandler()->target<decltype(marker)>();
    };
    // While the app runs, showing the menu replaces both handlers.
    menu->setShowAlertHandler(marker);
    menu->setShowAdvancedAlertHandler(marker);
    menu->show(true);
    EXPECT_FALSE(menu->showAlertHandler()->target<decltype(marker)>());
    EXPECT_FALSE(menu->showAdvancedAlertHandler()->target<decltype(marker)>());
    tap(shownSheet(), "Cancel");

    // Once the app has stopped, show(true) must neither replace the handlers nor present anything
    // on the launcher's root controller.
    AppRunner::instance()->stop();
    menu->setShowAlertHandler(marker);
    menu->setShowAdvancedAlertHandler(marker);
    menu->show(true);
    advance(1);
    EXPECT_TRUE(markersKept());
    EXPECT_FALSE(launcherWindow->rootViewController()->presentedViewController());
}

// A delegate without a window gets no menu: show(false) leaves the alert handler empty.
TEST_F(OrviMenuTest, ADelegateWithoutAWindowPropertyOpensNothing) {
    startApp();
    class NoWindow : public ui::ApplicationDelegate {};
    ui::Application::shared()->setDelegate(std::make_shared<NoWindow>());
    auto menu = OrviMenu::create();
    menu->show(false);
    EXPECT_FALSE(menu->showAlertHandler());
}

TEST_F(OrviMenuTest, NoApplicationDelegateIsFatal) {
    // The child runs the test again from the start: forking the running host's threads could deadlock.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startApp();
    ui::Application::shared()->setDelegate(nullptr);
    EXPECT_DEATH(OrviMenu::create()->show(false), "delegate");
}

// A script that throws while loading leaves the error screen up; the menu still opens only once,
// and "Return To Homescreen" dismisses the error screen and brings back the launcher window.
TEST_F(OrviMenuTest, ABrokenBundleStillLeavesTheMenuToCloseTheApp) {
    serveScript("/broken.js", "throw new Error('broken at load');");
    AppRunner::instance()->start(app(server.url("/broken.js")));
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }));
    AppRunner::instance()->showAppMenu();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    AppRunner::instance()->showAppMenu();
    EXPECT_EQ(shownSheet(), sheet);
    tap(sheet, "Return To Homescreen");
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_FALSE(launcherWindow->isHidden());
}
