/*
 * Builds and lays out an alert or action sheet. create stores the title, message and style, and
 * addAction queues actions. loadView makes a dimmed root holding a rounded sheet with title and
 * message labels and a scrolling list of one AlertActionView per action. Each action view's tap
 * goes back through weak references to tapAction, which dismisses the alert before running the
 * handler. Layout is driven by the root's onLayout hook calling layoutSheet. That reads the
 * actions' representer views to size the list, turns on scrolling when the sheet would overflow,
 * and places a sheet's cancel action apart.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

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
        // The label follows the control's size through its autoresizing mask, and layoutSubviews
        // also resets it to the bounds.
        label->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        v->addSubview(label);
        v->m_label = label;
        return v;
    }
    std::optional<std::string> visibleText() const override {
        // The action is held weakly, so an action that is gone shows no text.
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
    // Starts with an empty frame; layoutSheet gives it its row.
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
    // Set by the controller so that every layout pass of the root reruns layoutSheet.
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout)
            onLayout();
    }

private:
    explicit AlertView(Rect frame) : View(frame) {}
    AlertControllerStyle m_style = AlertControllerStyle::alert;
};

// Row height of one action; titleHeight sets the label minimums below, 40 points for the title and
// 24 for the message.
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
    // A null action is ignored.
    if (!action)
        return;
    m_actions.push_back(action);
    // Before the view loads there is no sheet; loadView builds views for every action queued so
    // far.
    if (m_sheet)
        addActionView(action);
}

void AlertController::addActionView(const std::shared_ptr<AlertAction>& action) {
    auto v = AlertActionView::create(action);
    // Weak captures keep the target of the action view, which the list holds, from owning the
    // controller or the action.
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
    m_actionList->addSubview(v);
    // Layout finds the action's view through this link.
    action->m_representer = v;
    // An action added after loading asks for a new layout so the sheet grows to fit it.
    if (auto root = viewIfLoaded())
        root->setNeedsLayout();
}

void AlertController::loadView() {
    // The root covers the main screen's bounds.
    auto root = AlertView::create(Screen::main()->bounds(), m_style);
    root->setBackgroundColor(Color::black().withAlphaComponent(0.4));
    m_sheet = View::create({});
    m_sheet->setBackgroundColor(Color::white(0.97, 1));
    m_sheet->layer()->setCornerRadius(13);
    root->addSubview(m_sheet);
    // The actions lie in a list that scrolls when the sheet would not fit the screen.
    m_actionList = ScrollView::create({});
    m_actionList->setClipsToBounds(true);
    m_sheet->addSubview(m_actionList);
    // The title label is added whenever a title or a message exists, so a message-only alert keeps
    // a title row of at least 40 points.
    if (title() || m_message) {
        auto t = Label::create({});
        t->setText(title());
        t->setTextAlignment(TextAlignment::center);
        t->setFontWeight(FontWeight::semibold);
        t->setAccessibilityIdentifier(std::string("alert_title"));
        m_sheet->addSubview(t);
        // An empty message string adds no label.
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
    // setView comes before the action views, so each one's layout request reaches the loaded root.
    setView(root);
    for (const auto& a : m_actions)
        addActionView(a);
    // The hook holds the controller weakly, since the controller owns the root that owns the hook.
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    root->onLayout = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->layoutSheet();
    };
    // Laying out at once gives every view its frame as soon as the view loads.
    root->setNeedsLayout();
    root->layoutIfNeeded();
}

void AlertController::layoutSheet() {
    if (!m_sheet)
        return;
    Rect b = view()->bounds();
    const bool sheet = m_style == AlertControllerStyle::actionSheet;
    const bool landscape = b.width() > b.height();
    // Room kept free: the status bar (none in landscape) and, for a sheet, the home indicator.
    const double top = landscape ? 8 : 28;
    // Bottom margin: a sheet keeps 34 points in portrait and 8 in landscape, an alert 16.
    const double bottom = sheet ? (landscape ? 8 : 34) : 16;
    // A sheet spans the screen less 16 points, capped at 359 (390 wide gives 359, 320 gives 304);
    // an alert is 270 wide.
    double width = sheet ? std::min(b.width() - 16, 359.0) : 270;
    double y = 0;
    // The title block, then the actions in the order added; an action sheet shows its cancel action
    // last, apart from the others.
    for (const auto& sub : m_sheet->subviews()) {
        // Skips the list and any action view, including the cancel view when it sits on the sheet
        // itself.
        if (sub == m_actionList || std::dynamic_pointer_cast<AlertActionView>(sub))
            continue;
        bool isTitle = sub->accessibilityIdentifier() == std::optional<std::string>("alert_title");
        // A message longer than a line gets the lines it needs.
        double h = std::max(isTitle ? titleHeight / 2 + 8 : titleHeight / 2 - 8,
                            sub->sizeThatFits({width - 32, 0}).height);
        sub->setFrame({16, y + (y == 0 ? 12 : 0), width - 32, h});
        y += h + (y == 0 ? 12 : 0);
    }
    // Eight points separate the text block from the actions when there is one, so y becomes 60 in
    // that example.
    if (y > 0)
        y += 8;
    std::vector<std::shared_ptr<View>> listed;
    std::shared_ptr<View> cancelView;
    for (const auto& a : m_actions) {
        auto v = a->representer();
        if (!v)
            continue;
        // Only an action sheet sets a cancel action apart, and only its first one; in an alert
        // every action stays in the list.
        if (a->style() == AlertActionStyle::cancel && sheet && !cancelView)
            cancelView = v;
        else
            listed.push_back(v);
    }
    double listY = 0;
    for (const auto& v : listed) {
        // Keeps each listed view inside the list, whatever its earlier parent.
        if (v->superview() != m_actionList)
            m_actionList->addSubview(v);
        v->setFrame({0, listY, width, actionHeight});
        listY += actionHeight;
    }
    const double cancelBlock = cancelView ? 8 + actionHeight : 0;
    // What does not fit between the margins is scrolled to.
    const double room = std::max(0.0, b.height() - top - bottom - y - cancelBlock);
    double shown = std::min(listY, room);
    if (listY > room) {
        // Cut through the middle of a row, so that the list is seen to go on.
        const double rows = std::floor((room - actionHeight / 2) / actionHeight);
        if (rows >= 0)
            shown = rows * actionHeight + actionHeight / 2;
    }
    m_actionList->setContentSize({width, listY});
    // Scrolling is on only while some rows are hidden.
    m_actionList->setScrollEnabled(listY > shown);
    Point offset = m_actionList->contentOffset();
    // Clamped after the list shrinks or grows, so the offset never passes the end of the content.
    offset.y = std::clamp(offset.y, 0.0, listY - shown);
    m_actionList->setFrame({0, y, width, shown});
    m_actionList->setContentOffset(offset);
    y += shown;
    if (cancelView) {
        if (cancelView->superview() != m_sheet)
            m_sheet->addSubview(cancelView);
        y += 8;
        cancelView->setFrame({0, y, width, actionHeight});
        y += actionHeight;
    }
    double x = (b.width() - width) / 2;
    // A sheet sits above the bottom margin; an alert is centred but never above the top margin.
    // Continuing: y = 60 + 712.5 = 772.5, so the alert's top is max(28, 35.75) = 35.75.
    double sheetTop = sheet ? b.height() - y - bottom : std::max(top, (b.height() - y) / 2);
    m_sheet->setFrame({x, sheetTop, width, y});
}

void AlertController::scrollToAction(const std::shared_ptr<AlertAction>& action) {
    auto v = action ? action->representer() : nullptr;
    // Only views inside the list can scroll; a cancel view on the sheet and actions without a view
    // are left alone.
    if (!v || !m_actionList || v->superview() != m_actionList)
        return;
    Rect visible = m_actionList->bounds();
    Rect f = v->frame();
    // A row that is already wholly visible needs no scroll.
    if (f.minY() >= visible.minY() && f.maxY() <= visible.maxY())
        return;
    double maxOffset = std::max(0.0, m_actionList->contentSize().height - visible.height());
    // A row above the visible part gets its top aligned, a row below it gets its bottom aligned.
    // Example: visible 0 to 712.5 and a row at 741 to 798 gives an offset of 798 − 712.5 = 85.5.
    double y = f.minY() < visible.minY() ? f.minY() : f.maxY() - visible.height();
    m_actionList->setContentOffset({0, std::clamp(y, 0.0, maxOffset)});
}

void AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
    // Ignored for a disabled action, while a dismissal is under way, or when the alert is not
    // presented, so taps during dismissal do nothing.
    if (!action || !action->isEnabled() || isBeingDismissed() || !presentingViewController())
        return;
    // Holds the controller until the dismissal completes; the handler runs from dismiss's
    // completion, after the alert is gone.
    auto keep = std::static_pointer_cast<AlertController>(shared_from_this());
    dismiss(true, [keep, action] {
        if (action->handler())
            action->handler()(action);
    });
}

} // namespace ui
