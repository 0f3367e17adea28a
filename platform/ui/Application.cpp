/*
 * Keeps the shared application's windows, key window, opened addresses and lifecycle state, and
 * forwards the device's state changes and notifications to the delegate when one is set. Windows
 * are held weakly, so windows() drops any that have died and sorts the rest back to front.
 * setKeyWindow and windowHidden move key status between windows, and the old key window always
 * resigns before the new one becomes key. open records each address and reports its result later
 * on the main run loop. terminate either hands the status to a hook or settles the run loops and
 * exits.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ui {

std::shared_ptr<Application> Application::shared() {
    // A function-local static is built once, on the first call. The constructor is private, so
    // plain new is used rather than make_shared.
    static std::shared_ptr<Application> application(new Application);
    return application;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    m_windows.push_back(window);
    // A window that already has a stamp keeps it. Counting starts at 1 through the pre-increment,
    // so a zero stamp always means never stamped.
    if (!window->m_orderingStamp)
        window->m_orderingStamp = nextOrderingStamp();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& w : m_windows)
        if (auto strong = w.lock())
            result.push_back(strong);
    // Example: A (level 0, stamp 3), B (level 1, stamp 1) and C (level 0, stamp 2) come out as C,
    // A, B. The last element is the front-most window.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a->windowLevel() != b->windowLevel())
            return a->windowLevel() < b->windowLevel();
        return a->orderingStamp() < b->orderingStamp();
    });
    return result;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    auto old = m_keyWindow.lock();
    // Repeating the current key window, or clearing when there is none, returns early, so no
    // resign/become pair is sent.
    if (old == window)
        return;
    // The old window resigns while it is still recorded as key; only after that does the new one
    // become key.
    if (old)
        old->resignKeyWindow();
    m_keyWindow = window;
    if (window)
        window->becomeKeyWindow();
}

void Application::windowHidden(const Window& window) {
    // Hiding a window that is not key changes nothing.
    if (m_keyWindow.lock().get() != &window)
        return;
    // The key status passes to the front-most visible window that is left.
    auto all = windows();
    // Walking the sorted list from its end tries the front-most windows first. The window being
    // hidden is skipped by identity, whatever its isHidden reports.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->isHidden() && it->get() != &window) {
            setKeyWindow(*it);
            return;
        }
    // When no visible window is left, there is no key window and the hidden one resigns.
    setKeyWindow(nullptr);
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    (void)animated;
    m_statusBarStyle = style;
}

void Application::open(const fnd::Url& url, const nlohmann::json& options,
                       std::function<void(bool)> completionHandler) {
    (void)options;
    m_openedURLs.push_back(url.absoluteString());
    // The address is recorded even if the handler refuses it. Without a handler, opening counts as
    // handed over.
    bool success = m_openURLHandler ? m_openURLHandler(url.absoluteString()) : true;
    // Posting rather than calling means the completion always runs after open has returned.
    if (completionHandler)
        fnd::RunLoop::main()->post([completionHandler, success] { completionHandler(success); });
}

bool Application::canOpenURL(const fnd::Url& url) const {
    // Any address with a non-empty scheme is accepted; the open handler is not consulted.
    return !url.scheme().empty();
}

void Application::terminate(int status) {
    // The status is stored first, so terminationStatus() already reads it inside the hook.
    m_terminationStatus = status;
    if (m_terminateHook) {
        m_terminateHook(status);
        return;
    }
    // Run loops get up to five seconds to settle. fflush(nullptr) then flushes every C output
    // stream, so buffered output is written before exit.
    fnd::RunLoop::settleAll(std::chrono::seconds(5));
    std::fflush(nullptr);
    std::exit(status);
}

void Application::resignActive() {
    m_state = ApplicationState::inactive;
    if (m_delegate)
        m_delegate->applicationWillResignActive(*this);
}

void Application::enterBackground() {
    m_state = ApplicationState::background;
    if (m_delegate)
        m_delegate->applicationDidEnterBackground(*this);
}

void Application::enterForeground() {
    // Coming to the foreground only reaches inactive; becomeActive makes the state active. Each of
    // these methods sets the state before calling the delegate, so the delegate sees the new
    // state.
    m_state = ApplicationState::inactive;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground(*this);
}

void Application::becomeActive() {
    m_state = ApplicationState::active;
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(*this);
}

void Application::willTerminate() {
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
}

void Application::receiveLocalNotification(const nlohmann::json& notification) {
    if (m_delegate)
        m_delegate->didReceiveLocalNotification(*this, notification);
}

void Application::receiveRemoteNotification(
    const nlohmann::json& userInfo, std::function<void(BackgroundFetchResult)> fetchCompletionHandler) {
    if (m_delegate)
        m_delegate->didReceiveRemoteNotification(*this, userInfo, std::move(fetchCompletionHandler));
}

void Application::registerUserNotificationSettings(const nlohmann::json& settings) {
    if (m_delegate)
        m_delegate->didRegisterUserNotificationSettings(*this, settings);
}

std::shared_ptr<Responder> Application::nextResponder() const {
    // The delegate is the next responder only if it is also a Responder; otherwise null ends the
    // chain.
    return std::dynamic_pointer_cast<Responder>(m_delegate);
}

} // namespace ui
