/*
 * Shows a script failure in a red window at alert level above the app, with the message, optional
 * details and one label per stack frame in a scrolling body, and Dismiss and Reload buttons below
 * it. Any thread may call show, dismiss or close; the work hops to the main thread, where the
 * stored message, details and stack change under the mutex and the window is built or taken down.
 * Each shown message builds a fresh window, and closing one hands key status back to the window
 * that had it before. Once close() has run, any later or still queued show is dropped.
 */
#include "platform/script/ErrorScreen.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace js {

namespace {
// Runs inline when already on the main thread, which is why close() from the main thread takes
// effect at once; from any other thread the work is queued on the main queue.
void onMain(std::function<void()> work) {
    if (fnd::RunLoop::isMainThread())
        work();
    else
        fnd::DispatchQueue::main()->async(std::move(work));
}

// The screen's view: the message and the stack, each text whole and wrapped, in a body that scrolls
// above the two buttons; laid out again whenever the screen turns.
class ErrorScreenView : public ui::View {
public:
    static constexpr double margin = 16;
    static constexpr double spacing = 8;
    static constexpr double buttonHeight = 44;

    static std::shared_ptr<ErrorScreenView> create(ui::Rect frame) {
        auto view = std::shared_ptr<ErrorScreenView>(new ErrorScreenView(frame));
        view->m_body = ui::ScrollView::create({});
        view->m_body->setAccessibilityIdentifier(std::string(ErrorScreen::bodyIdentifier));
        view->m_body->setClipsToBounds(true);
        view->addSubview(view->m_body);
        return view;
    }
    const std::shared_ptr<ui::ScrollView>& body() const { return m_body; }

    void layoutSubviews() override {
        const ui::Rect b = bounds();
        // The status bar shows in portrait only.
        const double top = (b.height() > b.width() ? 20 : 0) + margin;
        // On 844-high bounds the buttons start at 844 - 16 - 44 = 784, so the body is 784 - 16 -
        // 36 = 732 high; on tiny bounds the height clamps at zero.
        const double buttonsTop = b.height() - margin - buttonHeight;
        m_body->setFrame({0, top, b.width(), std::max(0.0, buttonsTop - margin - top)});
        const double width = std::max(0.0, b.width() - 2 * margin);
        double y = 0;
        // Each label gets the full inner width and the height it needs there, stacked with 8
        // points between labels.
        for (const auto& sub : m_body->subviews()) {
            const double height = sub->sizeThatFits({width, 0}).height;
            sub->setFrame({margin, y, width, height});
            y += height + spacing;
        }
        // Drops the trailing spacing, so an empty body has a content height of max(0, -8) = 0.
        m_body->setContentSize({b.width(), std::max(0.0, y - spacing)});
        // What was scrolled stays in reach when the body grows or shrinks.
        const double maxOffset = std::max(0.0, m_body->contentSize().height - m_body->bounds().height());
        if (m_body->contentOffset().y > maxOffset)
            m_body->setContentOffset({0, maxOffset});
        double x = margin;
        // Two buttons share one row with a margin at each side and between them: on 390 width each
        // is (390 - 48) / 2 = 171, placed at x 16 and 203.
        const double buttonWidth = (b.width() - 3 * margin) / 2;
        // Every subview except the body goes into the button row, in the order subviews() gives
        // them.
        for (const auto& sub : subviews())
            if (sub != m_body) {
                sub->setFrame({x, buttonsTop, buttonWidth, buttonHeight});
                x += buttonWidth + margin;
            }
    }

private:
    explicit ErrorScreenView(ui::Rect frame) : ui::View(frame) {}
    std::shared_ptr<ui::ScrollView> m_body;
};
} // namespace

std::shared_ptr<ErrorScreen> ErrorScreen::create() {
    return std::shared_ptr<ErrorScreen>(new ErrorScreen);
}

ErrorScreen::~ErrorScreen() {
    // The window is hidden only on the main thread, where the screen changes; from elsewhere it is
    // left as it is.
    if (m_window && fnd::RunLoop::isMainThread())
        m_window->setHidden(true);
}

void ErrorScreen::buildWindow() {
    // Any earlier window goes first, so the key window recorded next is the app's and not a
    // previous error window.
    closeWindow();
    auto app = ui::Application::shared();
    m_previousKeyWindow = app->keyWindow();
    // The host's window when makeWindow is set and returns one, else a plain window.
    auto window = makeWindow ? makeWindow() : nullptr;
    if (!window)
        window = ui::Window::create();
    // Alert level keeps the screen above the app's own windows.
    window->setWindowLevel(ui::WindowLevel::alert);
    auto root = ErrorScreenView::create(window->bounds());
    // Resizing with the window makes a turn lay the view out again.
    root->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    root->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 1});
    auto addLabel = [&](const std::string& text, const char* identifier, double fontSize, ui::Color color) {
        auto label = ui::Label::create({});
        label->setText(text);
        label->setNumberOfLines(0);
        label->setFontSize(fontSize);
        label->setTextColor(color);
        label->setAccessibilityIdentifier(std::string(identifier));
        root->body()->addSubview(label);
    };
    addLabel(m_message, messageIdentifier, 17, ui::Color{1, 1, 1, 1});
    // Details reuse the message identifier, so looking up the message finds both labels.
    if (!m_details.empty())
        addLabel(m_details, messageIdentifier, 15, ui::Color{1, 1, 1, 0.9});
    // Entries that are not objects are skipped; a frame without methodName shows "<anonymous>",
    // and numeric lineNumber and column are appended, so {methodName f, file a.js, lineNumber 3,
    // column 7} reads "f @ a.js:3:7".
    for (const auto& frame : m_stack) {
        if (!frame.is_object())
            continue;
        std::string line = frame.value("methodName", std::string("<anonymous>"));
        std::string where = frame.value("file", std::string());
        if (frame.contains("lineNumber") && frame["lineNumber"].is_number())
            where += ":" + std::to_string(frame["lineNumber"].get<long>());
        if (frame.contains("column") && frame["column"].is_number())
            where += ":" + std::to_string(frame["column"].get<long>());
        addLabel(line + " @ " + where, frameIdentifier, 14, ui::Color{1, 1, 1, 0.85});
    }
    auto addButton = [&](const std::string& title, const char* identifier, std::function<void()> onTap) {
        auto button = ui::Button::create(ui::ButtonType::system);
        button->setTitle(title, ui::ControlState::normal);
        button->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlState::normal);
        button->setAccessibilityIdentifier(std::string(identifier));
        // The closure is copied into the target, so it lives as long as the button does.
        button->addTarget([onTap](const std::shared_ptr<ui::Control>&) { onTap(); },
                          ui::ControlEvent::touchUpInside);
        root->addSubview(button);
    };
    // The buttons hold the screen weakly: the window the screen owns does not keep it alive, and a
    // tap after it is gone does nothing.
    std::weak_ptr<ErrorScreen> weak = weak_from_this();
    addButton("Dismiss", dismissButtonIdentifier, [weak] {
        if (auto self = weak.lock())
            self->tapDismiss();
    });
    addButton("Reload", reloadButtonIdentifier, [weak] {
        if (auto self = weak.lock())
            self->tapReload();
    });
    // Lays out before showing, so the labels have their frames and the content size is set when
    // the window appears.
    root->layoutIfNeeded();
    auto controller = ui::ViewController::create();
    controller->setView(root);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    m_window = window;
}

void ErrorScreen::closeWindow() {
    if (!m_window)
        return;
    // Moving the window out first makes window() read null and a repeated close return early.
    auto window = std::move(m_window);
    // Key status is read before hiding, since afterwards it no longer tells whether this window
    // held key.
    bool wasKey = window->isKeyWindow();
    window->setHidden(true);
    // Dropping the root controller releases the view tree and the button closures with it.
    window->setRootViewController(nullptr);
    // Key goes back only when this window held it and the earlier key window still exists and is
    // visible.
    if (auto previous = m_previousKeyWindow.lock(); previous && wasKey && !previous->isHidden())
        previous->makeKey();
}

void ErrorScreen::showErrorMessage(const std::string& message, const nlohmann::json& stack) {
    // A stack that is not an array is shown as no frames.
    show(message, {}, stack.is_array() ? stack : nlohmann::json::array());
}

void ErrorScreen::showErrorMessage(const std::string& message, const std::vector<StackFrame>& frames) {
    show(message, {}, StackFrame::toJson(frames));
}

void ErrorScreen::showErrorMessage(const std::string& message, const std::string& details) {
    show(message, details, nlohmann::json::array());
}

void ErrorScreen::show(std::string message, std::string details, nlohmann::json stack) {
    // Logged on the calling thread before the hop, so the message reaches the log even when the
    // screen is closed or gone.
    oslog::Log("platform.script", "ErrorScreen").log(oslog::Level::error, "%{public}@", message);
    onMain([weak = weak_from_this(), message = std::move(message), details = std::move(details),
            stack = std::move(stack)]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            // Checked under the lock on the main thread: a show queued before close() finds the
            // flag set and is dropped.
            if (self->m_closed)
                return;
            self->m_showing = true;
            self->m_message = std::move(message);
            self->m_details = std::move(details);
            self->m_stack = std::move(stack);
        }
        // Built outside the lock, so the getters are not blocked while the window is built.
        self->buildWindow();
    });
}

void ErrorScreen::dismiss() {
    onMain([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            // Dismissing a screen that is not showing does nothing; the flag clears before the
            // window is taken down.
            if (!self->m_showing)
                return;
            self->m_showing = false;
        }
        self->closeWindow();
    });
}

void ErrorScreen::close() {
    {
        std::lock_guard lock(m_mutex);
        // The flag is set before dismissing, so any show still queued behind this finds the screen
        // closed.
        m_closed = true;
    }
    dismiss();
}

void ErrorScreen::tapReload() {
    // On the main thread the dismiss runs inline before onReload is called; with no onReload set,
    // the button only dismisses.
    dismiss();
    if (onReload)
        onReload();
}

bool ErrorScreen::isShowing() const {
    std::lock_guard lock(m_mutex);
    return m_showing;
}
std::string ErrorScreen::message() const {
    std::lock_guard lock(m_mutex);
    return m_message;
}
std::string ErrorScreen::details() const {
    std::lock_guard lock(m_mutex);
    return m_details;
}
nlohmann::json ErrorScreen::stack() const {
    std::lock_guard lock(m_mutex);
    return m_stack;
}

} // namespace js
