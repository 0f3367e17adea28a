/*
 * Builds alert actions and exposes their state to key-value lookups. create fills a fresh action,
 * and valueForKey answers the keys this class owns before deferring to Object.
 */
#include "platform/ui/AlertAction.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<AlertAction> AlertAction::create(std::optional<std::string> title, AlertActionStyle style,
                                                 Handler handler) {
    // Uses new because the constructor is private, which std::make_shared cannot reach.
    auto action = std::shared_ptr<AlertAction>(new AlertAction);
    action->m_title = std::move(title);
    action->m_style = style;
    action->m_handler = std::move(handler);
    return action;
}

Value AlertAction::valueForKey(const std::string& key) const {
    if (key == "__representer")
        return Value(std::static_pointer_cast<Object>(m_representer.lock()));
    if (key == "title")
        return m_title ? Value(*m_title) : Value();
    if (key == "enabled")
        return Value(m_enabled);
    return Object::valueForKey(key);
}

} // namespace ui
