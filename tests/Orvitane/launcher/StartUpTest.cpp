/*
 * Tests what launching the program does: the services it configures, how notifications and
 * app-state calls reach those services, which first screen the stored tutorial flag chooses, and
 * how the package's maps key and main storyboard entry change the start. Each test first adjusts
 * the package or the stored defaults and then calls launch. The outcome is read through the root
 * view controller, the window and the shared service objects. The flag cases run as a
 * parameterised suite with one named instance for each stored value.
 */
#include "Orvitane/AppDelegate.h"
#include "Orvitane/Launch/LaunchTutorialViewController.h"
#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "platform/services/CloudCore.h"
#include "platform/services/MapServices.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/PushNotificationBridge.h"
#include "platform/services/PushNotifications.h"
#include "platform/ui/Device.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

using launchertest::LauncherTest;

namespace {

class StartUpTest : public LauncherTest {};

// What is stored under the tutorial flag before the start, and whether the tutorial shows.
struct FlagCase {
    // nullopt means nothing is stored under SHOW_TUTORIAL_ON_LAUNCH. Otherwise this JSON value is
    // set there before launch.
    std::optional<nlohmann::json> stored;
    bool tutorial;
};

// gtest calls PrintTo to show a parameter in failure output, for example "false stored" or
// "nothing stored".
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << (c.stored ? c.stored->dump() : std::string("nothing")) << " stored";
}

// These are the instance names, taken by index in the same order as the values in
// INSTANTIATE_TEST_SUITE_P, so both lists must keep the same length and order.
const char* const flagCaseNames[] = {"Absent", "False", "True", "TextNo", "Zero"};

class StartUpFlagTest : public LauncherTest, public ::testing::WithParamInterface<FlagCase> {};

} // namespace

TEST_F(StartUpTest, ConfiguresTheServicesAndForwardsEveryNotificationUnchanged) {
    // A launch caused by a notification looks the same: the options are not read.
    EXPECT_TRUE(launch({{"UIApplicationLaunchOptionsRemoteNotificationKey", {{"aps", {{"alert", "x"}}}}}}));
    // Launch turns on battery monitoring.
    EXPECT_TRUE(ui::Device::current()->isBatteryMonitoringEnabled());
    // The package's key is empty: the placeholder stands for it.
    EXPECT_EQ(services::MapServices::shared().providedKeys(),
              std::vector<std::string>{AppDelegate::noMapsKeyPlaceholder});
    // The cloud service and the push bridge are each configured exactly once by one launch.
    EXPECT_EQ(services::CloudCore::shared().configurationCount(), 1);
    EXPECT_EQ(services::PushNotificationBridge::shared().configurationCount(), 1);
    ASSERT_TRUE(rootAs<LaunchTutorialViewController>());
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_FALSE(window()->isHidden());

    auto app = ui::Application::shared();
    // A local notification reaches the push service as it was received, with its one key and
    // value.
    app->receiveLocalNotification({{"alertBody", "Build finished"}});
    auto local = services::PushNotifications::shared().localNotifications();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0], (nlohmann::json{{"alertBody", "Build finished"}}));

    // The handler reaches the bridge and only the bridge calls it, once.
    int calls = 0;
    std::optional<ui::BackgroundFetchResult> result;
    // A silent remote notification. The completion handler must pass through the bridge, which
    // calls it once with newData.
    app->receiveRemoteNotification({{"aps", {{"content-available", 1}}}}, [&](ui::BackgroundFetchResult r) {
        ++calls;
        result = r;
    });
    // Pumping lets the bridge run the handler before the count is checked.
    pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, ui::BackgroundFetchResult::newData);
    auto remote = services::PushNotifications::shared().remoteNotifications();
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0], (nlohmann::json{{"aps", {{"content-available", 1}}}}));

    // Registered settings reach the messaging service as they were given.
    app->registerUserNotificationSettings({{"types", {"alert", "badge", "sound"}}});
    EXPECT_EQ(services::PushMessaging::shared().registeredSettings(),
              (nlohmann::json{{"types", {"alert", "badge", "sound"}}}));

    // The state changes do nothing.
    app->resignActive();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    // After the four state changes the tutorial is still the root.
    EXPECT_TRUE(rootAs<LaunchTutorialViewController>());
}

TEST_P(StartUpFlagTest, TheTutorialFlagChoosesTheFirstScreen) {
    // The flag is written only when the case stores a value, so the Absent case sees a truly
    // missing key.
    if (GetParam().stored)
        fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", *GetParam().stored);
    EXPECT_TRUE(launch());
    if (GetParam().tutorial) {
        EXPECT_TRUE(rootAs<LaunchTutorialViewController>());
        EXPECT_TRUE(ui::Input::find("skip_button"));
    } else {
        auto nav = rootAs<ui::NavigationController>();
        ASSERT_TRUE(nav);
        ASSERT_EQ(nav->viewControllers().size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<OpenAppViewController>(nav->topViewController()));
        EXPECT_TRUE(ui::Input::find("start_app_name"));
    }
}

// Absent and true show the tutorial, while false, the text "NO" and 0 all choose the start screen.
// The lambda names each instance by its index in flagCaseNames, for example
// Flags/StartUpFlagTest.TheTutorialFlagChoosesTheFirstScreen/Absent.
INSTANTIATE_TEST_SUITE_P(Flags, StartUpFlagTest,
                         ::testing::Values(FlagCase{std::nullopt, true}, FlagCase{false, false},
                                           FlagCase{true, true}, FlagCase{"NO", false}, FlagCase{0, false}),
                         [](const auto& info) { return std::string(flagCaseNames[info.index]); });

// A key present in the package is registered exactly as written, without the placeholder.
TEST_F(StartUpTest, AMapsKeyInThePackageIsRegisteredAsItIs) {
    usePackage(launchertest::infoPlistWith(
        {{"GoogleMapsKey", "<key>GoogleMapsKey</key><string>AIza-test</string>"}}));
    EXPECT_TRUE(launch());
    EXPECT_EQ(services::MapServices::shared().providedKeys(), std::vector<std::string>{"AIza-test"});
}

TEST_F(StartUpTest, AMissingOrNonTextMapsKeyEndsTheStart) {
    // With the threadsafe style, gtest re-runs the test binary for each death statement, so each
    // launch dies in a fresh process. A missing key must end the start with a message naming it,
    // and an integer key with a message saying it is not text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    usePackage(launchertest::infoPlistWith({{"GoogleMapsKey", ""}}));
    EXPECT_DEATH(launch(), "GoogleMapsKey");
    usePackage(
        launchertest::infoPlistWith({{"GoogleMapsKey", "<key>GoogleMapsKey</key><integer>42</integer>"}}));
    EXPECT_DEATH(launch(), "GoogleMapsKey\" is not text");
}

TEST_F(StartUpTest, WithoutAWindowTheFirstScreenIsMadeButShownNowhere) {
    // An empty main storyboard entry gives a launch that succeeds with no window at all, while the
    // cloud service is still configured once.
    usePackage(launchertest::infoPlistWith({{"UIMainStoryboardFile", ""}}));
    EXPECT_TRUE(launch());
    EXPECT_FALSE(window());
    EXPECT_TRUE(ui::Application::shared()->windows().empty());
    EXPECT_EQ(services::CloudCore::shared().configurationCount(), 1);
}
