#include "platform/ui/PageControl.h"

namespace ui {

PageControl::Appearance& PageControl::appearance() {
    static Appearance proxy;
    return proxy;
}

std::shared_ptr<PageControl> PageControl::create(Rect frame) {
    return std::shared_ptr<PageControl>(new PageControl(frame));
}

PageControl::PageControl(Rect frame) : View(frame) {
    applyAppearance();
}

// A proxy set after the control was made (by the controller that owns it, as its view loads) still
// reaches it when it goes on screen.
void PageControl::applyAppearance() {
    const auto& proxy = appearance();
    if (!m_pageTintSet && proxy.pageIndicatorTintColor)
        m_pageTint = proxy.pageIndicatorTintColor;
    if (!m_currentTintSet && proxy.currentPageIndicatorTintColor)
        m_currentTint = proxy.currentPageIndicatorTintColor;
    if (!m_backgroundSet && proxy.backgroundColor)
        View::setBackgroundColor(proxy.backgroundColor);
}

void PageControl::setBackgroundColor(std::optional<Color> color) {
    View::setBackgroundColor(color);
    m_backgroundSet = true;
}

void PageControl::willMoveToWindow(const std::shared_ptr<Window>& newWindow) {
    View::willMoveToWindow(newWindow);
    if (newWindow)
        applyAppearance();
}

std::optional<std::string> PageControl::visibleText() const {
    return "page " + std::to_string(m_currentPage + 1) + " of " + std::to_string(m_numberOfPages);
}

} // namespace ui
