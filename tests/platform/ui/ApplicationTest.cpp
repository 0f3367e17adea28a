/*
 * Tests application-level behaviour through the shared Application, using the harness's Input
 * helpers and its pump and advance clock helpers. The behaviours are launching from a fixture
 * bundle with a delegate class registered by name, key-window handover and shake delivery, opening
 * URLs, and the terminate hook. Rotation, remote notifications, and device and scene defaults are
 * covered too. A small delegate and a shake-counting window are defined locally and driven by the
 * tests. Death and exit tests run a process-ending call in a child process so that the test binary
 * survives it.
 */
#include "TestClasses.h"
#include "UiTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Device.h"
#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include "platform/ui/WindowScene.h"

using namespace ui;

namespace {

class ApplicationTest : public uitest::UiTest {};

// Owns whatever window the launch hands it through setWindow, and snapshots that window's root
// controller at the moment launching finishes, so the launch test can check that the main
// interface was already in place by then.
class TestAppDelegate : public Responder, public ApplicationDelegate {
public:
    static std::shared_ptr<TestAppDelegate> create() {
        return std::shared_ptr<TestAppDelegate>(new TestAppDelegate);
    }
    bool didFinishLaunchingWithOptions(Application&, const nlohmann::json&) override {
        // With no window set yet, rootAtLaunch stays null, and the launch test's
        // NavigationController cast then fails its assertion.
        rootAtLaunch = m_window ? m_window->rootViewController() : nullptr;
        return true;
    }
    bool respondsToWindow() const override { return true; }
    std::shared_ptr<Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<Window> w) override { m_window = std::move(w); }
    std::shared_ptr<ViewController> rootAtLaunch;

private:
    std::shared_ptr<Window> m_window;
};

// A window that opens a menu on a shake, the way the app window does.
class ShakeWindow : public Window {
public:
    // The constructor is private, so a ShakeWindow only ever exists inside a shared_ptr made here.
    static std::shared_ptr<ShakeWindow> create() { return std::shared_ptr<ShakeWindow>(new ShakeWindow); }
    // Without this, becomeFirstResponder in the shake test could not succeed.
    bool canBecomeFirstResponder() const override { return true; }
    // Only shake motions are counted; any other subtype is ignored.
    void motionBegan(EventSubtype motion, const Event*) override {
        if (motion == EventSubtype::motionShake)
            ++shakes;
    }
    int shakes = 0;

private:
    // Sized from the main screen's bounds as they are when the window is built.
    ShakeWindow() : Window(Screen::main()->bounds()) {}
};

} // namespace

TEST_F(ApplicationTest, LaunchLoadsTheMainInterfaceAndTapsReachTheTopScreen) {
    // Both registrations must come before launchApplication, which looks the delegate class up by
    // the string "TestAppDelegate".
    uitest::registerTestClasses();
    ClassRegistry::shared().registerClass<TestAppDelegate>("TestAppDelegate", "Responder",
                                                           [] { return TestAppDelegate::create(); });
    auto bundle = fnd::Bundle::create(ORVI_UI_FIXTURES);
    ASSERT_TRUE(launchApplication("TestAppDelegate", *bundle));
    auto delegate = std::dynamic_pointer_cast<TestAppDelegate>(Application::shared()->delegate());
    ASSERT_TRUE(delegate && delegate->window());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(Application::shared()->keyWindow(), delegate->window());
    auto nav = std::dynamic_pointer_cast<NavigationController>(delegate->rootAtLaunch);
    ASSERT_TRUE(nav);
    // Lets queued layout and appearance work finish before anything is hit-tested.
    pump();
    // Push the detail screen on top of the list: a tap on its button must reach the detail screen's
    // handler, not the list's button that lies beneath.
    ASSERT_TRUE(Input::tap("open_button"));
    // The tap on open_button starts the push; advancing one second lets the transition finish so
    // topViewController is the detail screen.
    advance(1);
    auto list = std::dynamic_pointer_cast<uitest::TestListController>(nav->viewControllers().front());
    auto detail = std::dynamic_pointer_cast<uitest::TestDetailController>(nav->topViewController());
    ASSERT_TRUE(list && detail);
    // This point lies over the detail screen's button with the list's button beneath it. Passing
    // means the detail handler presented an alert, and the list saw only the one onOpenPressed
    // from the first tap.
    ASSERT_TRUE(Input::tapAt({30, 140}));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertController>(nav->presentedViewController()));
    EXPECT_EQ(std::count(list->events.begin(), list->events.end(), "onOpenPressed"), 1);
}

TEST_F(ApplicationTest, UnknownDelegateClassEndsTheProgram) {
    auto bundle = fnd::Bundle::create(ORVI_UI_FIXTURES);
    // EXPECT_DEATH runs the launch in a child process and passes only if it dies with output
    // matching the given message.
    EXPECT_DEATH(launchApplication("NoSuchDelegate", *bundle), "No class named NoSuchDelegate");
}

// Both calls to open pass through the handler and are recorded in order, duplicates included; pump
// runs any queued completion before the checks.
TEST_F(ApplicationTest, OpenURLIsRecordedAndTerminateIsIntercepted) {
    auto app = Application::shared();
    std::vector<std::string> reported;
    app->setOpenURLHandler([&](const std::string& url) {
        reported.push_back(url);
        return true;
    });
    bool completed = false;
    app->open(*fnd::Url::fromString("https://example.com/guide"), nlohmann::json::object(),
              [&](bool ok) { completed = ok; });
    app->open(*fnd::Url::fromString("https://example.com/guide"));
    pump();
    EXPECT_TRUE(completed);
    EXPECT_EQ(app->openedURLs(),
              (std::vector<std::string>{"https://example.com/guide", "https://example.com/guide"}));
    EXPECT_EQ(reported.size(), 2u);

    std::optional<int> status;
    // With a hook set, terminate reports the status to the hook and still stores it in
    // terminationStatus, and the test process keeps running.
    app->setTerminateHook([&](int s) { status = s; });
    app->terminate(0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app->terminationStatus(), 0);

    app->setStatusBarStyle(StatusBarStyle::darkContent);
    EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::darkContent);
}

TEST_F(ApplicationTest, TerminateWithoutAHookEndsTheProcess) {
    // With no hook, terminate ends the process; the empty pattern accepts any output as long as
    // the exit code is 3.
    EXPECT_EXIT(Application::shared()->terminate(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(ApplicationTest, WindowsKeyWindowAndShakeToTheFirstResponder) {
    // The launcher's window is shown first, so once the shake window is made key it sits last in
    // windows() and holds key status.
    auto launcher = showWindow(ViewController::create());
    auto app = ShakeWindow::create();
    app->setRootViewController(ViewController::create());
    app->makeKeyAndVisible();
    EXPECT_EQ(Application::shared()->keyWindow(), app);
    EXPECT_EQ(Application::shared()->windows().back(), app); // top-most last
    // Without a first responder the shake goes to the key window itself.
    EXPECT_TRUE(Input::shake());
    EXPECT_EQ(app->shakes, 1);
    EXPECT_TRUE(app->becomeFirstResponder());
    Input::shake();
    EXPECT_EQ(app->shakes, 2);
    // Hiding the key window hands the key status back to the launcher's window.
    app->setHidden(true);
    EXPECT_EQ(Application::shared()->keyWindow(), launcher);
    // The launcher's plain window and everything up its chain let the shake pass: it reached nothing.
    EXPECT_FALSE(Input::shake());
    EXPECT_EQ(app->shakes, 2);
}

TEST_F(ApplicationTest, RotationTurnsTheScreenTellsControllersAndPostsTheOrientation) {
    // Records each size it is told about and the screen size at that moment; its
    // alongside-transition completion sets completed once the rotation animation ends.
    struct Sizes : ViewController {
        static std::shared_ptr<Sizes> create() { return std::shared_ptr<Sizes>(new Sizes); }
        void viewWillTransition(Size size, const std::shared_ptr<TransitionCoordinator>& c) override {
            sizes.push_back(size);
            screenAtCall = Screen::main()->bounds().size;
            c->animateAlongsideTransition({}, [this] { completed = true; });
        }
        std::vector<Size> sizes;
        Size screenAtCall;
        bool completed = false;
    };
    auto vc = Sizes::create();
    auto w = showWindow(vc);
    int posted = 0;
    auto id = fnd::NotificationCenter::defaultCenter().addObserver(
        Device::orientationDidChangeNotification, nullptr, [&](const fnd::Notification&) { ++posted; });
    Input::rotate(DeviceOrientation::landscapeLeft);
    // Portrait 375 by 667 turns to landscape 667 by 375. The controller hears the new size while
    // the screen still reports the old one, then the screen and root view take the new bounds and
    // one notification is posted.
    EXPECT_EQ(vc->sizes, (std::vector<Size>{{667, 375}}));
    EXPECT_EQ(vc->screenAtCall, (Size{375, 667})); // told before the change
    EXPECT_EQ(Screen::main()->bounds(), Rect(0, 0, 667, 375));
    EXPECT_EQ(vc->view()->frame(), Rect(0, 0, 667, 375));
    EXPECT_EQ(Device::current()->orientation(), DeviceOrientation::landscapeLeft);
    EXPECT_EQ(posted, 1);
    advance(0.3);
    EXPECT_TRUE(vc->completed);
    // Left to right keeps the landscape size, so no size callback fires, but the orientation
    // notification is still posted.
    Input::rotate(
        DeviceOrientation::landscapeRight); // same shape: no size change, still an orientation change
    EXPECT_EQ(vc->sizes.size(), 1u);
    EXPECT_EQ(posted, 2);
    // Removed so the observer, which captures this test's locals, cannot fire after they are gone.
    fnd::NotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(ApplicationTest, NotificationCallbacksReachTheDelegateUnchanged) {
    // The payload and the completion handler reach the delegate as given, and the result the
    // delegate passes to the handler comes back to the caller.
    struct Forwarder : ApplicationDelegate {
        void didReceiveRemoteNotification(Application&, const nlohmann::json& info,
                                          std::function<void(BackgroundFetchResult)> handler) override {
            payload = info;
            handler(BackgroundFetchResult::newData);
        }
        void applicationDidEnterBackground(Application&) override { ++backgrounded; }
        nlohmann::json payload;
        int backgrounded = 0;
    };
    auto delegate = std::make_shared<Forwarder>();
    Application::shared()->setDelegate(delegate);
    std::optional<BackgroundFetchResult> result;
    Application::shared()->receiveRemoteNotification({{"aps", {{"alert", "hi"}}}},
                                                     [&](BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(delegate->payload["aps"]["alert"], "hi");
    EXPECT_EQ(result, BackgroundFetchResult::newData);
    // Entering the background both calls the delegate and moves applicationState to background.
    Application::shared()->enterBackground();
    EXPECT_EQ(delegate->backgrounded, 1);
    EXPECT_EQ(Application::shared()->applicationState(), ApplicationState::background);
}

TEST(DeviceTest, IdiomVersionAndBattery) {
    auto d = Device::current();
    EXPECT_EQ(d->userInterfaceIdiom(), UserInterfaceIdiom::phone);
    EXPECT_TRUE(d->isSystemVersionAtLeast(13, 0));
    // After setting 12.4, major version 13 is no longer reached, while the exact 12.4 still counts
    // as at least 12.4.
    d->setSystemVersion("12.4");
    EXPECT_FALSE(d->isSystemVersionAtLeast(13));
    EXPECT_TRUE(d->isSystemVersionAtLeast(12, 4));
    d->setBatteryMonitoringEnabled(true);
    EXPECT_TRUE(d->isBatteryMonitoringEnabled());
}

TEST(WindowSceneTest, WindowsMadeForTheSceneCoverItsScreen) {
    auto scene = WindowScene::main();
    // A window made for a scene takes the main screen's bounds, keeps the scene, and starts
    // hidden.
    auto w = Window::create(scene);
    EXPECT_EQ(w->frame(), Screen::main()->bounds());
    EXPECT_EQ(w->windowScene(), scene);
    EXPECT_TRUE(w->isHidden());
}
