/*
 * Builds a navigation bar from the last item of its item list. setItems hooks each item's change
 * callback, so a change to the top item rebuilds the bar at once. refresh removes every subview
 * and adds a left or back button, a title label and a right button, then lays them out;
 * layoutSubviews pins the buttons to the edges and fits the title between them. frameOnScreen
 * chooses the bar's height and top from the screen's orientation and the large-title setting.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItemView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"

#include <algorithm>

namespace ui {

std::shared_ptr<NavigationBar> NavigationBar::create(Rect frame) {
    return std::shared_ptr<NavigationBar>(new NavigationBar(frame));
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics forBarMetrics) {
    // A null image removes the entry for those metrics.
    if (image)
        m_backgroundImages[forBarMetrics] = std::move(image);
    else
        m_backgroundImages.erase(forBarMetrics);
}

std::shared_ptr<Image> NavigationBar::backgroundImage(BarMetrics forBarMetrics) const {
    auto it = m_backgroundImages.find(forBarMetrics);
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

Rect NavigationBar::frameOnScreen(double width, bool largeTitles) {
    Rect screen = Screen::main()->bounds();
    // Landscape: the bar sits at the top edge with the compact height; portrait: 20 points down.
    if (screen.width() > screen.height())
        return {0, 0, width, largeTitles ? largeTitleHeight : compactHeight};
    return {0, 20, width, largeTitles ? largeTitleHeight : height};
}

void NavigationBar::setPrefersLargeTitles(bool large) {
    m_prefersLargeTitles = large;
    Rect f = frame();
    Rect placed = frameOnScreen(f.width(), large);
    // Only the height changes; the origin and width stay, and the superview is asked to lay out
    // again.
    f.size.height = placed.height();
    setFrame(f);
    if (auto parent = superview())
        parent->setNeedsLayout();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // Items no longer in the list have their change callback cleared, so they stop refreshing this
    // bar.
    for (const auto& old : m_items)
        if (std::find(items.begin(), items.end(), old) == items.end())
            old->setOnChange({});
    m_items = std::move(items);
    // An item changed after this (a screen setting its bar buttons as it appears) shows at once.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (const auto& item : m_items) {
        std::weak_ptr<NavigationItem> weakItem = item;
        // Both captures are weak, so the callback keeps neither the bar nor the item alive.
        item->setOnChange([weak, weakItem] {
            auto self = weak.lock();
            auto changed = weakItem.lock();
            // Changes to items other than the current top one are ignored.
            if (self && changed && changed == self->topItem())
                self->refresh();
        });
    }
    refresh();
}

void NavigationBar::setTitleTextAttributes(TitleTextAttributes attributes) {
    m_titleTextAttributes = std::move(attributes);
    refresh();
}

void NavigationBar::refresh() {
    // A copy of the subview list, since removing each view changes it.
    auto old = subviews();
    for (const auto& v : old)
        v->removeFromSuperview();
    auto top = topItem();
    // With no items the bar stays empty.
    if (!top)
        return;
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    // A left item takes the back button's place; the back button appears only with more than one
    // item and when the top item does not hide it.
    if (auto left = top->leftBarButtonItem()) {
        addSubview(BarButtonItemView::create(left, {}));
    } else if (m_items.size() > 1 && !top->hidesBackButton()) {
        auto back = BarButtonItemView::create(nullptr, [weak] {
            auto self = weak.lock();
            if (self && self->m_onBack)
                self->m_onBack();
        });
        back->setTitle("Back");
        // Layout recognizes the back button by this identifier to leave room for its chevron.
        back->setAccessibilityIdentifier(std::string("BackButton"));
        addSubview(back);
    }
    auto title = Label::create({});
    title->setText(top->title());
    title->setTextAlignment(TextAlignment::center);
    title->setFontWeight(FontWeight::semibold);
    if (m_titleTextAttributes.foregroundColor)
        title->setTextColor(*m_titleTextAttributes.foregroundColor);
    if (m_titleTextAttributes.fontSize)
        title->setFontSize(*m_titleTextAttributes.fontSize);
    addSubview(title);
    if (auto right = top->rightBarButtonItem())
        addSubview(BarButtonItemView::create(right, {}));
    // Laid out at once, so the new subviews have frames right after refresh.
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    // The row of items and title: the bar's top 44 points, or all of a compact bar.
    const double row = std::min(height, b.height());
    // A titled item is as wide as its title needs, so that a tap on any of its letters reaches it.
    auto widthFor = [](const BarButtonItemView& item, double least) {
        auto text = item.visibleText();
        if (!text || (item.item() && item.item()->image()))
            return least;
        // The back button's title follows a chevron.
        double chevron = item.accessibilityIdentifier() == std::optional<std::string>("BackButton") ? 14 : 0;
        // Example: a "Back" title measuring 36 points gives 36 + 14 + 8 = 58, raised to the least
        // width of 70.
        return std::max(least, TextMeasure::size(*text, Font::systemFont(17)).width + chevron + 8);
    };
    double left = 0, right = 0;
    for (const auto& v : subviews()) {
        auto item = std::dynamic_pointer_cast<BarButtonItemView>(v);
        if (!item)
            continue;
        // A button counts as right only when it shows the top item's right bar button; every other
        // button goes left.
        bool isRight = item->item() && topItem() && item->item() == topItem()->rightBarButtonItem();
        if (isRight) {
            right = widthFor(*item, 44);
            // The right button sits 8 points in from the right edge, the left one 8 points in from
            // the left.
            v->setFrame({b.width() - 8 - right, 0, right, row});
        } else {
            left = widthFor(*item, 70);
            v->setFrame({8, 0, left, row});
        }
    }
    // The title keeps to the middle, clear of both sides.
    const double side = std::max({70.0, left, right}) + 16;
    for (const auto& v : subviews())
        if (!std::dynamic_pointer_cast<BarButtonItemView>(v))
            v->setFrame({side, 0, b.width() - 2 * side, row});
}

} // namespace ui
