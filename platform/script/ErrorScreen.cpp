#include "platform/script/ErrorScreen.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"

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
            self->m_showing = true;
            self->m_message = std::move(message);
            self->m_details = std::move(details);
            self->m_stack = std::move(stack);
            ++self->m_shownCount;
        }
        self->didShow();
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
        self->didDismiss();
    });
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
int ErrorScreen::shownCount() const {
    std::lock_guard lock(m_mutex);
    return m_shownCount;
}

} // namespace js
