#include "platform/ui/NavigationBar.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {

// A bar button as the bar shows it: its title (or image) and a tap that sends its action.
class BarButtonItemView : public Control {
public:
    static std::shared_ptr<BarButtonItemView> create(std::shared_ptr<BarButtonItem> item,
                                                     std::function<void()> onTap) {
        auto v = std::shared_ptr<BarButtonItemView>(new BarButtonItemView);
        v->m_item = std::move(item);
        v->m_onTap = std::move(onTap);
        if (v->m_item) {
            v->setAccessibilityIdentifier(v->m_item->accessibilityIdentifier());
            if (v->m_item->image() && !v->m_item->image()->name().empty())
                v->setAccessibilityLabel(v->m_item->image()->name());
        }
        return v;
    }
    std::optional<std::string> visibleText() const override {
        if (m_title)
            return m_title;
        return m_item ? m_item->title() : std::nullopt;
    }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::shared_ptr<BarButtonItem> item() const { return m_item; }

protected:
    void tapped() override {
        Control::tapped();
        if (m_item)
            m_item->sendAction();
        if (m_onTap)
            m_onTap();
    }

private:
    BarButtonItemView() : Control({}) {}
    std::shared_ptr<BarButtonItem> m_item;
    std::function<void()> m_onTap;
    std::optional<std::string> m_title;
};

} // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(Rect frame) {
    return std::shared_ptr<NavigationBar>(new NavigationBar(frame));
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics forBarMetrics) {
    if (image)
        m_backgroundImages[forBarMetrics] = std::move(image);
    else
        m_backgroundImages.erase(forBarMetrics);
}

std::shared_ptr<Image> NavigationBar::backgroundImage(BarMetrics forBarMetrics) const {
    auto it = m_backgroundImages.find(forBarMetrics);
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

void NavigationBar::setPrefersLargeTitles(bool large) {
    m_prefersLargeTitles = large;
    Rect f = frame();
    f.size.height = large ? largeTitleHeight : height;
    setFrame(f);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    for (const auto& old : m_items)
        if (std::find(items.begin(), items.end(), old) == items.end())
            old->setOnChange({});
    m_items = std::move(items);
    // An item changed after this (a screen setting its bar buttons as it appears) shows at once.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (const auto& item : m_items) {
        std::weak_ptr<NavigationItem> weakItem = item;
        item->setOnChange([weak, weakItem] {
            auto self = weak.lock();
            auto changed = weakItem.lock();
            if (self && changed && changed == self->topItem())
                self->refresh();
        });
    }
    refresh();
}

void NavigationBar::refresh() {
    auto old = subviews();
    for (const auto& v : old)
        v->removeFromSuperview();
    auto top = topItem();
    if (!top)
        return;
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    if (auto left = top->leftBarButtonItem()) {
        addSubview(BarButtonItemView::create(left, {}));
    } else if (m_items.size() > 1 && !top->hidesBackButton()) {
        auto back = BarButtonItemView::create(nullptr, [weak] {
            auto self = weak.lock();
            if (self && self->m_onBack)
                self->m_onBack();
        });
        back->setTitle("Back");
        back->setAccessibilityIdentifier(std::string("BackButton"));
        addSubview(back);
    }
    auto title = Label::create({});
    title->setText(top->title());
    title->setTextAlignment(TextAlignment::center);
    addSubview(title);
    if (auto right = top->rightBarButtonItem())
        addSubview(BarButtonItemView::create(right, {}));
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    for (const auto& v : subviews()) {
        if (auto item = std::dynamic_pointer_cast<BarButtonItemView>(v)) {
            bool right = item->item() && topItem() && item->item() == topItem()->rightBarButtonItem();
            v->setFrame(right ? Rect{b.width() - 52, 0, 44, height} : Rect{8, 0, 70, height});
        } else {
            v->setFrame({86, 0, b.width() - 172, height});
        }
    }
}

} // namespace ui
