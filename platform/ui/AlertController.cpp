#include "platform/ui/AlertController.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

namespace {

// The view that shows one action: its title, and a tap that goes to the alert.
class AlertActionView : public Control {
public:
    static std::shared_ptr<AlertActionView> create(const std::shared_ptr<AlertAction>& action) {
        auto v = std::shared_ptr<AlertActionView>(new AlertActionView(action));
        auto label = Label::create({});
        label->setText(action->title());
        label->setTextAlignment(TextAlignment::center);
        // The system's look: tinted titles, red for destructive actions, the cancel action in bold.
        label->setTextColor(action->style() == AlertActionStyle::destructive ? Color{1, 0.23, 0.19, 1}
                                                                             : Color{0, 0.48, 1, 1});
        if (action->style() == AlertActionStyle::cancel)
            label->setFontWeight(FontWeight::semibold);
        label->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        v->addSubview(label);
        v->m_label = label;
        return v;
    }
    std::optional<std::string> visibleText() const override {
        return m_action.lock() ? m_action.lock()->title() : std::nullopt;
    }
    void layoutSubviews() override {
        if (auto l = m_label.lock())
            l->setFrame(bounds());
    }
    bool isEnabledAction() const {
        auto a = m_action.lock();
        return a && a->isEnabled();
    }
    std::shared_ptr<View> hitTest(Point point, const Event* event) override {
        // A disabled action takes the touch and does nothing, so it does not fall through to the sheet.
        return View::hitTest(point, event);
    }

private:
    explicit AlertActionView(const std::shared_ptr<AlertAction>& action) : Control({}), m_action(action) {}
    std::weak_ptr<AlertAction> m_action;
    std::weak_ptr<Label> m_label;
};

// The alert's root view: a dimmed backdrop with the sheet laid out for the current size.
class AlertView : public View {
public:
    static std::shared_ptr<AlertView> create(Rect frame, AlertControllerStyle style) {
        auto v = std::shared_ptr<AlertView>(new AlertView(frame));
        v->m_style = style;
        return v;
    }
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout)
            onLayout();
    }

private:
    explicit AlertView(Rect frame) : View(frame) {}
    AlertControllerStyle m_style = AlertControllerStyle::alert;
};

constexpr double actionHeight = 57;
constexpr double titleHeight = 64;

} // namespace

std::shared_ptr<AlertController> AlertController::create(std::optional<std::string> title,
                                                         std::optional<std::string> message,
                                                         AlertControllerStyle preferredStyle) {
    auto alert = std::shared_ptr<AlertController>(new AlertController);
    alert->setTitle(std::move(title));
    alert->m_message = std::move(message);
    alert->m_style = preferredStyle;
    alert->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    return alert;
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action)
        return;
    m_actions.push_back(action);
    if (m_sheet)
        addActionView(action);
}

void AlertController::addActionView(const std::shared_ptr<AlertAction>& action) {
    auto v = AlertActionView::create(action);
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    std::weak_ptr<AlertAction> weakAction = action;
    v->addTarget(
        [weakSelf, weakAction](const std::shared_ptr<Control>&) {
            auto self = weakSelf.lock();
            auto a = weakAction.lock();
            if (self && a)
                self->tapAction(a);
        },
        ControlEvent::touchUpInside);
    m_sheet->addSubview(v);
    action->m_representer = v;
    if (auto root = viewIfLoaded())
        root->setNeedsLayout();
}

void AlertController::loadView() {
    auto root = AlertView::create(Screen::main()->bounds(), m_style);
    root->setBackgroundColor(Color::black().withAlphaComponent(0.4));
    m_sheet = View::create({});
    m_sheet->setBackgroundColor(Color::white(0.97, 1));
    m_sheet->layer()->setCornerRadius(13);
    root->addSubview(m_sheet);
    if (title() || m_message) {
        auto t = Label::create({});
        t->setText(title());
        t->setTextAlignment(TextAlignment::center);
        t->setFontWeight(FontWeight::semibold);
        t->setAccessibilityIdentifier(std::string("alert_title"));
        m_sheet->addSubview(t);
        if (m_message && !m_message->empty()) {
            auto m = Label::create({});
            m->setText(m_message);
            m->setTextAlignment(TextAlignment::center);
            m->setFontSize(13);
            m->setNumberOfLines(0);
            m->setAccessibilityIdentifier(std::string("alert_message"));
            m_sheet->addSubview(m);
        }
    }
    setView(root);
    for (const auto& a : m_actions)
        addActionView(a);
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    root->onLayout = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->m_sheet)
            return;
        Rect b = self->view()->bounds();
        double width = self->m_style == AlertControllerStyle::actionSheet ? b.width() - 16 : 270;
        double y = 0;
        // The title block, then the actions in the order added; an action sheet shows its cancel
        // action last, apart from the others.
        std::vector<std::shared_ptr<View>> actionViews;
        std::shared_ptr<View> cancelView;
        for (const auto& sub : self->m_sheet->subviews()) {
            if (std::dynamic_pointer_cast<AlertActionView>(sub))
                continue;
            bool isTitle = sub->accessibilityIdentifier() == std::optional<std::string>("alert_title");
            // A message longer than a line gets the lines it needs.
            double h = std::max(isTitle ? titleHeight / 2 + 8 : titleHeight / 2 - 8,
                                sub->sizeThatFits({width - 32, 0}).height);
            sub->setFrame({16, y + (y == 0 ? 12 : 0), width - 32, h});
            y += h + (y == 0 ? 12 : 0);
        }
        if (y > 0)
            y += 8;
        for (const auto& a : self->m_actions) {
            auto v = a->representer();
            if (!v)
                continue;
            if (a->style() == AlertActionStyle::cancel &&
                self->m_style == AlertControllerStyle::actionSheet && !cancelView)
                cancelView = v;
            else
                actionViews.push_back(v);
        }
        for (const auto& v : actionViews) {
            v->setFrame({0, y, width, actionHeight});
            y += actionHeight;
        }
        if (cancelView) {
            y += 8;
            cancelView->setFrame({0, y, width, actionHeight});
            y += actionHeight;
        }
        double x = (b.width() - width) / 2;
        double top =
            self->m_style == AlertControllerStyle::actionSheet ? b.height() - y - 34 : (b.height() - y) / 2;
        self->m_sheet->setFrame({x, top, width, y});
    };
    root->setNeedsLayout();
    root->layoutIfNeeded();
}

void AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
    if (!action || !action->isEnabled() || isBeingDismissed() || !presentingViewController())
        return;
    auto keep = std::static_pointer_cast<AlertController>(shared_from_this());
    dismiss(true, [keep, action] {
        if (action->handler())
            action->handler()(action);
    });
}

} // namespace ui
