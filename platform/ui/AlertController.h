#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AlertControllerStyle { actionSheet, alert };

// An alert or action sheet with a title, a message and actions. Presented like any controller; its view
// holds a view per action (class "AlertActionView", showing the title) in the order added. A tap on an
// enabled action dismisses the alert and then runs the action's handler.
class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::optional<std::string> title,
                                                   std::optional<std::string> message,
                                                   AlertControllerStyle preferredStyle);

    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    AlertControllerStyle preferredStyle() const { return m_style; }
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    std::shared_ptr<AlertAction> preferredAction() const { return m_preferred; }
    void setPreferredAction(std::shared_ptr<AlertAction> action) { m_preferred = std::move(action); }

    // What a tap on an action's view does.
    void tapAction(const std::shared_ptr<AlertAction>& action);
    // The list of actions that scrolls when the alert would not fit the screen.
    std::shared_ptr<ScrollView> actionList() const { return m_actionList; }
    // Scrolls the list so that the action's view shows whole.
    void scrollToAction(const std::shared_ptr<AlertAction>& action);

    void loadView() override;

protected:
    AlertController() = default;
    double presentationDuration() const override { return 0.25; }
    bool hidesPresenterWhenPresented() const override { return false; }
    bool presentsBySliding() const override { return false; }

private:
    void addActionView(const std::shared_ptr<AlertAction>& action);
    void layoutSheet();
    std::optional<std::string> m_message;
    AlertControllerStyle m_style = AlertControllerStyle::alert;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::shared_ptr<AlertAction> m_preferred;
    std::shared_ptr<View> m_sheet;
    std::shared_ptr<ScrollView> m_actionList;
};

} // namespace ui
