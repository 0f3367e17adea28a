/*
 * Acts as the application delegate. At launch it enables battery monitoring and gives the maps
 * service the information list's "GoogleMapsKey". It then configures the cloud and push bridge
 * services, removes an interrupted sample-app download and starts the update scheduler. Finally it
 * picks the first storyboard from the tutorial setting. Local, remote and settings notification
 * callbacks are forwarded to the push services, and the lifecycle callbacks do nothing.
 */
#include "Orvitane/AppDelegate.h"

#include "Orvitane/SampleApps/SampleAppsConfig.h"
#include "Orvitane/SampleApps/SampleAppsUpdateScheduler.h"
#include "Orvitane/Settings/SettingsBundleHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/CloudCore.h"
#include "platform/services/MapServices.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/PushNotificationBridge.h"
#include "platform/services/PushNotifications.h"
#include "platform/ui/Device.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<AppDelegate> AppDelegate::create() {
    return std::shared_ptr<AppDelegate>(new AppDelegate);
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application,
                                                const nlohmann::json& launchOptions) {
    (void)application, (void)launchOptions;
    // Turned on at launch, before anything else runs.
    ui::Device::current()->setBatteryMonitoringEnabled(true);

    // A missing key or a non-text value ends the program at launch.
    auto mapsKey = fnd::Bundle::main()->object("GoogleMapsKey");
    if (!mapsKey)
        fnd::fatalError("The information list has no \"GoogleMapsKey\"");
    if (!mapsKey->is_string())
        fnd::fatalError("The information list's \"GoogleMapsKey\" is not text");
    // An empty key is replaced by noMapsKeyPlaceholder before it reaches the maps service, and the
    // result of provideAPIKey is discarded.
    auto key = mapsKey->get<std::string>();
    (void)services::MapServices::shared().provideAPIKey(key.empty() ? noMapsKeyPlaceholder : key);

    services::CloudCore::shared().configure();
    services::PushNotificationBridge::shared().configure();

    // Runs before the scheduler starts, so the scheduler never sees the interrupted download.
    SampleAppsConfig::removeInterruptedDownload();
    SampleAppsUpdateScheduler::run();

    auto defaults = fnd::UserDefaults::standard();
    // The setting defaults to true when it was never stored. A fresh install opens
    // "LaunchTutorial"; once the setting is stored as false, "OpenApp" opens instead.
    bool showTutorial = defaults->object(SettingsBundleHelper::ShowTutorialOnLaunch)
                            ? defaults->boolean(SettingsBundleHelper::ShowTutorialOnLaunch)
                            : true;
    auto storyboard = ui::Storyboard::named(showTutorial ? "LaunchTutorial" : "OpenApp");
    auto initial = storyboard->instantiateInitialViewController();
    // Without a window the initial controller is still created but never shown, and launch still
    // returns true.
    if (m_window) {
        m_window->setRootViewController(initial);
        m_window->makeKeyAndVisible();
    }
    return true;
}

void AppDelegate::didReceiveLocalNotification(ui::Application& application,
                                              const nlohmann::json& notification) {
    (void)application;
    services::PushNotifications::shared().didReceiveLocalNotification(notification);
}

void AppDelegate::didReceiveRemoteNotification(
    ui::Application& application, const nlohmann::json& userInfo,
    std::function<void(ui::BackgroundFetchResult)> fetchCompletionHandler) {
    (void)application;
    // The fetch completion handler is handed on to the push service together with the payload.
    services::PushNotifications::shared().didReceiveRemoteNotification(userInfo, fetchCompletionHandler);
}

void AppDelegate::didRegisterUserNotificationSettings(ui::Application& application,
                                                      const nlohmann::json& settings) {
    (void)application;
    services::PushMessaging::shared().didRegisterUserNotificationSettings(settings);
}

// This and the four lifecycle callbacks after it have empty bodies.
void AppDelegate::applicationWillResignActive(ui::Application& application) {
    (void)application;
}

void AppDelegate::applicationDidEnterBackground(ui::Application& application) {
    (void)application;
}

void AppDelegate::applicationWillEnterForeground(ui::Application& application) {
    (void)application;
}

void AppDelegate::applicationDidBecomeActive(ui::Application& application) {
    (void)application;
}

void AppDelegate::applicationWillTerminate(ui::Application& application) {
    (void)application;
}
