#include "platform/script/ErrorScreen.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace js {

namespace {
void onMain(std::function<void()> work) {
    if (fnd::RunLoop::isMainThread())
        work();
    else
        fnd::DispatchQueue::main()->async(std::move(work));
}
} // namespace

std::shared_ptr<ErrorScreen> ErrorScreen::create() {
    return std::shared_ptr<ErrorScreen>(new ErrorScreen);
}

ErrorScreen::~ErrorScreen() {
    if (m_window && fnd::RunLoop::isMainThread())
        m_window->setHidden(true);
}

void ErrorScreen::buildWindow() {
    closeWindow();
    auto app = ui::Application::shared();
    m_previousKeyWindow = app->keyWindow();
    auto window = makeWindow ? makeWindow() : nullptr;
    if (!window)
        window = ui::Window::create();
    window->setWindowLevel(ui::WindowLevel::alert);
    auto controller = ui::ViewController::create();
    auto root = controller->view();
    root->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 1});
    const double width = window->bounds().size.width;
    const double margin = 16;
    double y = 48;
    auto addLabel = [&](const std::string& text, const char* identifier, double height) {
        auto label = ui::Label::create(ui::Rect{{margin, y}, {width - 2 * margin, height}});
        label->setText(text);
        label->setNumberOfLines(0);
        label->setTextColor(ui::Color{1, 1, 1, 1});
        label->setAccessibilityIdentifier(std::string(identifier));
        root->addSubview(label);
        y += height + 8;
    };
    addLabel(m_message, messageIdentifier, 80);
    if (!m_details.empty())
        addLabel(m_details, messageIdentifier, 60);
    for (const auto& frame : m_stack) {
        if (!frame.is_object())
            continue;
        std::string line = frame.value("methodName", std::string("<anonymous>"));
        std::string where = frame.value("file", std::string());
        if (frame.contains("lineNumber") && frame["lineNumber"].is_number())
            where += ":" + std::to_string(frame["lineNumber"].get<long>());
        if (frame.contains("column") && frame["column"].is_number())
            where += ":" + std::to_string(frame["column"].get<long>());
        addLabel(line + " @ " + where, frameIdentifier, 20);
    }
    const double bottom = window->bounds().size.height - 60;
    auto addButton = [&](const std::string& title, const char* identifier, double x,
                         std::function<void()> onTap) {
        auto button = ui::Button::create(ui::ButtonType::system);
        button->setFrame(ui::Rect{{x, bottom}, {(width - 3 * margin) / 2, 44}});
        button->setTitle(title, ui::ControlState::normal);
        button->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlState::normal);
        button->setAccessibilityIdentifier(std::string(identifier));
        button->addTarget([onTap](const std::shared_ptr<ui::Control>&) { onTap(); },
                          ui::ControlEvent::touchUpInside);
        root->addSubview(button);
    };
    std::weak_ptr<ErrorScreen> weak = weak_from_this();
    addButton("Dismiss", dismissButtonIdentifier, margin, [weak] {
        if (auto self = weak.lock())
            self->tapDismiss();
    });
    addButton("Reload", reloadButtonIdentifier, 2 * margin + (width - 3 * margin) / 2, [weak] {
        if (auto self = weak.lock())
            self->tapReload();
    });
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    m_window = window;
}

void ErrorScreen::closeWindow() {
    if (!m_window)
        return;
    auto window = std::move(m_window);
    bool wasKey = window->isKeyWindow();
    window->setHidden(true);
    window->setRootViewController(nullptr);
    if (auto previous = m_previousKeyWindow.lock(); previous && wasKey && !previous->isHidden())
        previous->makeKey();
}

void ErrorScreen::showErrorMessage(const std::string& message, const nlohmann::json& stack) {
    show(message, {}, stack.is_array() ? stack : nlohmann::json::array());
}

void ErrorScreen::showErrorMessage(const std::string& message, const std::vector<StackFrame>& frames) {
    show(message, {}, StackFrame::toJson(frames));
}

void ErrorScreen::showErrorMessage(const std::string& message, const std::string& details) {
    show(message, details, nlohmann::json::array());
}

void ErrorScreen::show(std::string message, std::string details, nlohmann::json stack) {
    oslog::Log("platform.script", "ErrorScreen").log(oslog::Level::error, "%{public}@", message);
    onMain([weak = weak_from_this(), message = std::move(message), details = std::move(details),
            stack = std::move(stack)]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_closed)
                return;
            self->m_showing = true;
            self->m_message = std::move(message);
            self->m_details = std::move(details);
            self->m_stack = std::move(stack);
        }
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
        m_closed = true;
    }
    dismiss();
}

void ErrorScreen::tapReload() {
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
