#pragma once

#include "platform/foundation/Url.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;

enum class StatusBarStyle { defaultStyle, lightContent, darkContent };
enum class ApplicationState { active, inactive, background };

// The shared application: its delegate, its windows and key window, the application-wide status-bar
// style, addresses it was asked to open, and the end of the program.
class Application : public Responder {
public:
    static std::shared_ptr<Application> shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Every live window that was ever shown, made key or given a root, back to front: by window level,
    // then by the order they were last shown.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }

    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);

    // Opening an address: recorded, and reported to the handler the device installs (the browser
    // stand-in). The completion, when given, runs on the main loop with whether it was handed over.
    void open(const fnd::Url& url, const nlohmann::json& options = nlohmann::json::object(),
              std::function<void(bool success)> completionHandler = {});
    bool canOpenURL(const fnd::Url& url) const;
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    void setOpenURLHandler(std::function<bool(const std::string& url)> handler) {
        m_openURLHandler = std::move(handler);
    }

    // Ends the program with the status. A hook (tests, the device) sees the status instead of the
    // process ending; without one the process exits.
    void terminate(int status);
    void setTerminateHook(std::function<void(int status)> hook) { m_terminateHook = std::move(hook); }
    std::optional<int> terminationStatus() const { return m_terminationStatus; }

    ApplicationState applicationState() const { return m_state; }
    // The device's state changes, delivered to the delegate.
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void willTerminate();
    void receiveLocalNotification(const nlohmann::json& notification);
    void receiveRemoteNotification(const nlohmann::json& userInfo,
                                   std::function<void(BackgroundFetchResult)> fetchCompletionHandler);
    void registerUserNotificationSettings(const nlohmann::json& settings);

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

    std::shared_ptr<Responder> nextResponder() const override;

private:
    friend class Window;
    Application() = default;
    void addWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void windowHidden(const Window& window);
    std::uint64_t nextOrderingStamp() { return ++m_orderingCounter; }

    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::defaultStyle;
    std::vector<std::string> m_openedURLs;
    std::function<bool(const std::string&)> m_openURLHandler;
    std::function<void(int)> m_terminateHook;
    std::optional<int> m_terminationStatus;
    ApplicationState m_state = ApplicationState::inactive;
    bool m_idleTimerDisabled = false;
    std::uint64_t m_orderingCounter = 0;
};

} // namespace ui
