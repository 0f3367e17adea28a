#pragma once

#include "platform/ui/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

enum class AlertActionStyle { defaultStyle, cancel, destructive };

// One button of an alert. Once its alert is on screen the action has a view (the "__representer"
// key-value entry) that shows it and that a tap reaches.
class AlertAction : public Object {
public:
    using Handler = std::function<void(const std::shared_ptr<AlertAction>& action)>;

    static std::shared_ptr<AlertAction> create(std::optional<std::string> title, AlertActionStyle style,
                                               Handler handler = {});

    const std::optional<std::string>& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const Handler& handler() const { return m_handler; }

    // "__representer": the view showing the action, null until the alert is on screen.
    Value valueForKey(const std::string& key) const override;
    std::shared_ptr<View> representer() const { return m_representer.lock(); }

private:
    friend class AlertController;
    AlertAction() = default;
    std::optional<std::string> m_title;
    AlertActionStyle m_style = AlertActionStyle::defaultStyle;
    bool m_enabled = true;
    Handler m_handler;
    std::weak_ptr<View> m_representer;
};

} // namespace ui
