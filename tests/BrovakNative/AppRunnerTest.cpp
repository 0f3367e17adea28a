/*
 * Drives AppRunner end to end through the HostTest fixture, whose loopback server, launcher window
 * and run-loop helpers these tests use. Each test serves a script, starts an app description
 * pointing at it, and then checks the window the app gets, the bridge's settings, the data wipe at
 * launch, what stop does to the launcher, delegate and inspector, reload, and the restart on a
 * switch of remote debugging. Console output written by the served scripts is the signal that a
 * bundle actually ran.
 */
#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/BkConfiguration.h"
#include "BrovakNative/BrovakReactWindow.h"
#include "platform/foundation/HttpCookieStorage.h"
#include "platform/foundation/UrlSession.h"
#include "platform/script/Bridge.h"
#include "platform/script/KeyValueStore.h"
#include "platform/services/KeyboardManager.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "tests/BrovakNative/HostTest.h"

#include <atomic>
#include <filesystem>

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

class AppRunnerTest : public HostTest {
protected:
    // Returns the key window unless it is the launcher, so a test sees null until the app window
    // has become key.
    std::shared_ptr<ui::Window> appWindow() const {
        auto key = ui::Application::shared()->keyWindow();
        return key == launcherWindow ? nullptr : key;
    }
};

// A one-scene storyboard whose root view is tagged loading_screen, so tests can tell it from the
// plain screen.
std::shared_ptr<ui::Storyboard> loadingStoryboard() {
    return ui::Storyboard::fromJson("Loading", nlohmann::json::parse(R"({
        "initialScene": "loading",
        "scenes": [ { "id": "loading", "class": "ViewController",
                      "view": { "class": "View", "id": "root", "frame": [0, 0, 375, 667],
                                "accessibilityIdentifier": "loading_screen" } } ] })"));
}

} // namespace

TEST_F(AppRunnerTest, StartOpensTheAppWindowOverTheLauncherAndRunsTheBundle) {
    auto bundle = server.url("/app.js");
    serveScript("/app.js", "console.log('running'); AppRegistry.registerComponent('App', () => 'hi');");
    // No id, both flags off, and the loading storyboard; the second URL becomes the runtime URL.
    auto description =
        BrovakApp::create(*fnd::Url::fromString(bundle), *fnd::Url::fromString(server.url("/")),
                          WarningsFilter::all, std::nullopt, false, false, loadingStoryboard());
    AppRunner::instance()->start(description);
    ASSERT_TRUE(waitForConsole("running"));

    auto window = appWindow();
    ASSERT_TRUE(window);
    // The key window is the host's own window subclass, covering the whole screen.
    EXPECT_TRUE(std::dynamic_pointer_cast<BrovakReactWindow>(window));
    EXPECT_EQ(window->frame(), ui::Screen::main()->bounds());
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(launcherWindow->isHidden());
    // The storyboard's view becomes the root and the app's view is added as its only subview,
    // filling it.
    auto loading = window->rootViewController()->view();
    EXPECT_EQ(loading->accessibilityIdentifier(), "loading_screen");
    ASSERT_EQ(loading->subviews().size(), 1u);
    EXPECT_EQ(loading->subviews()[0]->frame(), loading->frame());

    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(bridge);
    // With no launch options given, the bridge gets an empty JSON object.
    EXPECT_EQ(bridge->launchOptions(), nlohmann::json::object());
    // Dev mode is off in a fresh container, so the shake menu and remote debugging stay off.
    EXPECT_FALSE(bridge->devSettings()->isShakeToShowDevMenuEnabled());
    EXPECT_FALSE(bridge->devSettings()->isDebuggingRemotely());
    EXPECT_EQ(bridge->bundleURL()->absoluteString(), bundle);
    // Starting switches the keyboard manager on with its auto toolbar off; stop switches it off
    // again.
    EXPECT_TRUE(services::KeyboardManager::shared().enable());
    EXPECT_FALSE(services::KeyboardManager::shared().enableAutoToolbar());
    EXPECT_EQ(BkConfiguration::runtimeUrl()->absoluteString(), server.url("/"));
    // Without gestures asked for, the window has no recognizers of the host's.
    EXPECT_TRUE(window->gestureRecognizers().empty());
}

TEST_F(AppRunnerTest, WithoutALoadingStoryboardThePlainScreenStillGetsTheRootView) {
    serveScript("/app.js", "console.log('plain');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    ASSERT_TRUE(waitForConsole("plain"));
    auto root = appWindow()->rootViewController();
    // With no storyboard, a bare ViewController is the root, still holding the app's view as one
    // subview.
    EXPECT_EQ(root->className(), ui::ViewController::create()->className());
    EXPECT_EQ(root->view()->subviews().size(), 1u);
}

TEST_F(AppRunnerTest, RemoteDebuggingFlagFollowsBothPreferences) {
    AppPreferences::devMode(true);
    AppPreferences::remoteDebugging(true);
    // Both preferences on give true, and dropping dev mode alone gives false again without a
    // restart.
    EXPECT_TRUE(AppRunner::instance()->isDebuggingRemotely());
    serveScript("/app.js", "console.log('up');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    // The started bridge takes the flag over into its dev settings.
    EXPECT_TRUE(AppRunner::instance()->getBridge()->devSettings()->isDebuggingRemotely());
    AppPreferences::devMode(false);
    EXPECT_FALSE(AppRunner::instance()->isDebuggingRemotely());
}

// Fills the default locations, a folder named after the id, a cookie and the key-value store file,
// then starts with id mine and both flags on.
TEST_F(AppRunnerTest, ClearDataAtLaunchWipesOnlyTheDefaultLocations) {
    auto files = container.path("Documents/files/default");
    auto database = container.path("Library/LocalDatabase/default");
    auto ownFiles = container.path("Documents/files/mine");
    support::TempContainer::write(files + "/photo.jpg", "p");
    support::TempContainer::write(database, "db");
    support::TempContainer::write(ownFiles + "/kept.txt", "k");
    // A cookie from the app's server and a value the scripts stored earlier.
    support::LoopbackAnswer withCookie;
    withCookie.body = "ok";
    withCookie.setCookies = {"session=abc; Path=/"};
    server.answer("/cookie", withCookie);
    // Set on the shared session's own queue, read here.
    std::atomic<bool> fetched = false;
    fnd::UrlSession::shared()
        ->dataTask(*fnd::Url::fromString(server.url("/cookie")), [&](auto, auto, auto) { fetched = true; })
        ->resume();
    // Pumping until the response lands ensures the cookie is stored before the app starts.
    ASSERT_TRUE(pumpUntil([&] { return fetched.load(); }));
    ASSERT_FALSE(fnd::HttpCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
    // One stored key, so an empty key list later shows the store was cleared before the script
    // read it.
    support::TempContainer::write(js::KeyValueStore::filePath(), R"({"k":"v"})");

    serveScript("/app.js", R"JS(
        NativeModules.KeyValueStore.getAllKeys().then(function (keys) { console.log('keys ' + JSON.stringify(keys)); });
    )JS");
    AppRunner::instance()->start(app(server.url("/app.js"), "mine", true, true));
    ASSERT_TRUE(waitForConsole("keys []"));
    EXPECT_FALSE(fs::exists(files));
    EXPECT_FALSE(fs::exists(database));
    // Only the default locations go; the folder named after the app's id stays.
    EXPECT_TRUE(fs::exists(ownFiles + "/kept.txt"));
    EXPECT_TRUE(fnd::HttpCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
    // The files directory name follows the id given to the description.
    EXPECT_EQ(BkConfiguration::filesDirectoryName(), "files/mine");
}

TEST_F(AppRunnerTest, StopReturnsToTheLauncherAndTellsTheDelegateOnce) {
    auto delegate = std::make_shared<RecordingDelegate>();
    AppRunner::instance()->delegate = delegate;
    serveScript("/app.js", "console.log('up');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    ASSERT_TRUE(waitForConsole("up"));
    auto bridge = AppRunner::instance()->getBridge();
    auto window = appWindow();

    // stop must show the launcher and make it key, hide and empty the app window, invalidate and
    // drop the bridge, switch the keyboard manager off, and tell and then release the delegate.
    AppRunner::instance()->stop();
    EXPECT_FALSE(launcherWindow->isHidden());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), launcherWindow);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->rootViewController());
    EXPECT_FALSE(bridge->isValid());
    EXPECT_FALSE(AppRunner::instance()->getBridge());
    EXPECT_FALSE(services::KeyboardManager::shared().enable());
    EXPECT_EQ(delegate->closed, 1);
    // The delegate is released after being told, which is why a second stop cannot reach it.
    EXPECT_FALSE(AppRunner::instance()->delegate);

    // Stopping an idle host runs the same steps harmlessly.
    AppRunner::instance()->stop();
    EXPECT_EQ(delegate->closed, 1);
}

TEST_F(AppRunnerTest, StopSwitchesAShownInspectorOffOnceAndLeavesThePreferenceOff) {
    serveScript("/app.js", "console.log('up');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    ASSERT_TRUE(waitForConsole("up"));
    auto settings = AppRunner::instance()->getBridge()->devSettings();
    // Preference on and inspector shown, as the menu leaves them.
    AppPreferences::setElementInspector(true);
    AppRunner::instance()->toggleElementInspector();
    ASSERT_TRUE(settings->isElementInspectorShown());

    AppRunner::instance()->stop();
    // stop hides the shown inspector and clears the preference.
    EXPECT_FALSE(settings->isElementInspectorShown());
    EXPECT_FALSE(AppPreferences::isElementInspectorEnabled());

    // With the preference off, stop leaves the inspector alone.
    AppRunner::instance()->start(app(server.url("/app.js")));
    auto next = AppRunner::instance()->getBridge()->devSettings();
    // Shown directly on the settings while the preference is off, so stop leaves it shown.
    next->toggleElementInspector();
    AppRunner::instance()->stop();
    EXPECT_TRUE(next->isElementInspectorShown());
}

TEST_F(AppRunnerTest, ReloadFetchesTheRecordedBundleAgain) {
    serveScript("/app.js", "console.log('loaded');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    ASSERT_TRUE(waitForConsole("loaded"));
    AppRunner::instance()->reload();
    // The script must run twice and the server must see two requests, so reload fetches the bundle
    // again rather than reusing it.
    ASSERT_TRUE(pumpUntil([&] { return consoleCount("loaded") == 2; }));
    EXPECT_EQ(server.requests("/app.js").size(), 2u);
}

TEST_F(AppRunnerTest, RemoteDebuggingRestartsWithRebuiltAddressesAndNoDelegate) {
    // The stored app URL is the host the restarted app's addresses are built from.
    AppPreferences::setAppUrl(server.baseUrl());
    auto delegate = std::make_shared<RecordingDelegate>();
    AppRunner::instance()->delegate = delegate;
    serveScript("/app.js", "console.log('first');");
    AppRunner::instance()->start(
        app(server.url("/app.js"), std::nullopt, true, false, WarningsFilter::partial));
    ASSERT_TRUE(waitForConsole("first"));

    // Switching remote debugging restarts the app: the running app is reported closed once, the
    // delegate is released, and the new preference is stored.
    AppRunner::instance()->remoteDebugging(false);
    EXPECT_EQ(delegate->closed, 1);
    EXPECT_FALSE(AppRunner::instance()->delegate);
    EXPECT_FALSE(AppPreferences::remoteDebuggingEnabled());
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(bridge);
    // The new bundle URL comes from the stored app URL, not from the running app's bundle address.
    EXPECT_EQ(bridge->bundleURL()->absoluteString(),
              server.baseUrl() + "/n/index.bundle?platform=ios&dev=true&minify=false");
    EXPECT_EQ(BkConfiguration::runtimeUrl()->absoluteString(), server.baseUrl() + "/");
    EXPECT_EQ(BkConfiguration::warningsFilter(), WarningsFilter::partial);
    // A plain screen shows while the bundle loads, and the gestures are on.
    EXPECT_FALSE(appWindow()->gestureRecognizers().empty());

    // Closing the restarted app goes straight back to the launcher.
    AppRunner::instance()->stop();
    // Still one: the restarted app has no delegate left to tell.
    EXPECT_EQ(delegate->closed, 1);
    EXPECT_FALSE(launcherWindow->isHidden());
}

// The restarted app is described afresh: whatever id, data wipe and loading screen the running app had,
// the new one has none of them, so a switch of remote debugging keeps the app's data.
TEST_F(AppRunnerTest, TheRestartedAppHasNoIdNoWipeAndNoLoadingScreen) {
    AppPreferences::setAppUrl(server.baseUrl());
    serveScript("/app.js", "console.log('first');");
    AppRunner::instance()->start(BrovakApp::create(
        *fnd::Url::fromString(server.url("/app.js")), *fnd::Url::fromString(server.url("/")),
        WarningsFilter::all, std::string("mine"), true, true, loadingStoryboard()));
    ASSERT_TRUE(waitForConsole("first"));
    // The id given to the description becomes the database name.
    ASSERT_EQ(BkConfiguration::databaseName(), "mine");
    ASSERT_EQ(appWindow()->rootViewController()->view()->accessibilityIdentifier(), "loading_screen");
    // What the app keeps from now on, in the places a wipe clears.
    auto files = container.path("Documents/files/default/note.txt");
    auto database = container.path("Library/LocalDatabase/default");
    support::TempContainer::write(files, "n");
    support::TempContainer::write(database, "db");
    support::TempContainer::write(js::KeyValueStore::filePath(), R"({"k":"v"})");

    AppRunner::instance()->remoteDebugging(false);
    ASSERT_TRUE(AppRunner::instance()->getBridge());
    EXPECT_TRUE(fs::exists(files));
    EXPECT_TRUE(fs::exists(database));
    EXPECT_EQ(support::TempContainer::read(js::KeyValueStore::filePath()), R"({"k":"v"})");
    // Without an id, neither the database name nor the files directory name is set.
    EXPECT_FALSE(BkConfiguration::databaseName());
    EXPECT_FALSE(BkConfiguration::filesDirectoryName());
    auto root = appWindow()->rootViewController();
    EXPECT_EQ(root->className(), ui::ViewController::create()->className());
    EXPECT_NE(root->view()->accessibilityIdentifier(), "loading_screen");
    // As with no storyboard at launch, a bare controller holds the app's view as its one subview.
    EXPECT_EQ(root->view()->subviews().size(), 1u);
}

TEST_F(AppRunnerTest, ShowAppMenuWithNoRecordedAppDoesNothing) {
    // With no app recorded, nothing may be presented on the launcher, even after pump lets
    // deferred work run.
    AppRunner::instance()->showAppMenu();
    pump();
    EXPECT_FALSE(launcherWindow->rootViewController()->presentedViewController());
}

TEST_F(AppRunnerTest, TheAppWindowCanBeMadeForTheScene) {
    auto scene = ui::WindowScene::main();
    // create(scene) sizes the window to the scene's screen and leaves it hidden until shown.
    auto window = BrovakReactWindow::create(scene);
    EXPECT_EQ(window->windowScene(), scene);
    EXPECT_EQ(window->frame(), scene->screen()->bounds());
    EXPECT_TRUE(window->isHidden());

    const ui::Rect frame{10, 20, 100, 200};
    // A given frame is used as it is.
    auto framed = BrovakReactWindow::create(frame);
    EXPECT_EQ(framed->frame(), frame);
}
