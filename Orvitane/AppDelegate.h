#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <memory>

// The application delegate: configures the services at launch, shows the tutorial or the start
// screen, and forwards the notifications the application receives to the push notification bridge.
// It owns the launcher's window. Made by the application loop by its class name; main thread.
class AppDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    // What the map SDK is given when the package carries an empty key: it stands for no real key.
    static constexpr const char* noMapsKeyPlaceholder = "ORVITANE-NO-MAPS-KEY";

    static std::shared_ptr<AppDelegate> create();

    bool respondsToWindow() const override { return true; }
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) override { m_window = std::move(window); }

    // The launch options are not looked at; the answer is always true.
    bool didFinishLaunchingWithOptions(ui::Application& application,
                                       const nlohmann::json& launchOptions) override;
    void didReceiveLocalNotification(ui::Application& application,
                                     const nlohmann::json& notification) override;
    // The bridge calls the fetch completion handler; this class never does.
    void didReceiveRemoteNotification(
        ui::Application& application, const nlohmann::json& userInfo,
        std::function<void(ui::BackgroundFetchResult)> fetchCompletionHandler) override;
    void didRegisterUserNotificationSettings(ui::Application& application,
                                             const nlohmann::json& settings) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;

protected:
    AppDelegate() = default;

private:
    std::shared_ptr<ui::Window> m_window;
};
