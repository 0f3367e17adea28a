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
    const auto& proxy = appearance();
    m_pageTint = proxy.pageIndicatorTintColor;
    m_currentTint = proxy.currentPageIndicatorTintColor;
    if (proxy.backgroundColor)
        setBackgroundColor(proxy.backgroundColor);
}

std::optional<std::string> PageControl::visibleText() const {
    return "page " + std::to_string(m_currentPage + 1) + " of " + std::to_string(m_numberOfPages);
}

} // namespace ui
