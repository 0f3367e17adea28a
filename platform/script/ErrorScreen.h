#pragma once

#include "platform/script/StackFrame.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace js {

// The bridge's error screen: a message and the stack frames of a script failure, shown above the app
// with Dismiss and Reload; the whole message wraps and the stack scrolls. Calls from any thread; the screen
// itself changes on the main thread.
class ErrorScreen : public std::enable_shared_from_this<ErrorScreen> {
public:
    static constexpr const char* dismissButtonIdentifier = "error_screen_dismiss";
    static constexpr const char* reloadButtonIdentifier = "error_screen_reload";
    static constexpr const char* messageIdentifier = "error_screen_message";
    static constexpr const char* frameIdentifier = "error_screen_frame";
    // The scrolling body that holds the message and the stack.
    static constexpr const char* bodyIdentifier = "error_screen_body";

    static std::shared_ptr<ErrorScreen> create();
    ~ErrorScreen();

    // `stack` is a list of frames as dictionaries ({methodName, file, lineNumber, column}, as the
    // scripts build them); it is kept as given.
    void showErrorMessage(const std::string& message, const nlohmann::json& stack);
    void showErrorMessage(const std::string& message, const std::vector<StackFrame>& frames);
    // A message with a paragraph of details and no stack.
    void showErrorMessage(const std::string& message, const std::string& details);
    void dismiss();
    // Takes the screen down for good: its bridge has ended, and what a stopped app showed must not stay
    // over whatever comes next, nor come back with a message that was still on its way. At once when
    // called on the main thread.
    void close();

    // Main thread.
    bool isShowing() const;
    std::string message() const;
    std::string details() const;
    nlohmann::json stack() const;

    // What the Reload button does; the bridge sets it.
    std::function<void()> onReload;
    // Makes the window the screen is shown in (a plain one when unset or when it makes none), so that the
    // host can give it what the app's own window answers to. Main thread.
    std::function<std::shared_ptr<ui::Window>()> makeWindow;
    // The buttons, as a tap calls them (main thread).
    void tapDismiss() { dismiss(); }
    void tapReload();
    // The window above the app's that shows the screen while it is showing, else null. Main thread.
    std::shared_ptr<ui::Window> window() const { return m_window; }

private:
    ErrorScreen() = default;
    void show(std::string message, std::string details, nlohmann::json stack);
    // Main thread.
    void buildWindow();
    void closeWindow();

    std::shared_ptr<ui::Window> m_window;
    std::weak_ptr<ui::Window> m_previousKeyWindow;

    mutable std::mutex m_mutex;
    bool m_showing = false;
    bool m_closed = false;
    std::string m_message;
    std::string m_details;
    nlohmann::json m_stack = nlohmann::json::array();
};

} // namespace js
