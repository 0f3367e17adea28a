#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace ui {

class Application;
class Window;

enum class BackgroundFetchResult { newData, noData, failed };

// The application delegate: told about the launch, the application's state changes and notifications.
// Every operation is optional. A delegate that keeps a window says so with respondsToWindow().
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application& application,
                                               const nlohmann::json& launchOptions) {
        (void)application, (void)launchOptions;
        return true;
    }
    virtual void didReceiveLocalNotification(Application& application, const nlohmann::json& notification) {
        (void)application, (void)notification;
    }
    virtual void
    didReceiveRemoteNotification(Application& application, const nlohmann::json& userInfo,
                                 std::function<void(BackgroundFetchResult)> fetchCompletionHandler) {
        (void)application, (void)userInfo, (void)fetchCompletionHandler;
    }
    virtual void didRegisterUserNotificationSettings(Application& application,
                                                     const nlohmann::json& settings) {
        (void)application, (void)settings;
    }
    virtual void applicationWillResignActive(Application& application) { (void)application; }
    virtual void applicationDidEnterBackground(Application& application) { (void)application; }
    virtual void applicationWillEnterForeground(Application& application) { (void)application; }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void applicationWillTerminate(Application& application) { (void)application; }

    // The `window` property: a delegate without one answers false and keeps no window.
    virtual bool respondsToWindow() const { return false; }
    virtual std::shared_ptr<Window> window() const { return nullptr; }
    virtual void setWindow(std::shared_ptr<Window> window) { (void)window; }
};

} // namespace ui
