/*
 * Declares the page-dot control: a page count, the current page and two tint colours. A
 * process-wide appearance proxy fills in any tint or background not set on the control itself.
 * Each setter of a styled value also raises its own "set" flag. Those flags are what stop the
 * proxy from overriding the value when the control enters a window.
 */
#pragma once

#include "platform/ui/View.h"

#include <optional>

namespace ui {

// The dots that show which page is on screen.
class PageControl : public View {
public:
    // Values every page control takes as it enters a window (the appearance proxy), unless they were
    // set on the control itself.
    struct Appearance {
        std::optional<Color> pageIndicatorTintColor;
        std::optional<Color> currentPageIndicatorTintColor;
        std::optional<Color> backgroundColor;
    };
    // One static instance is shared by every page control. Edits reach controls made later at
    // construction, and existing ones the next time they move into a window.
    static Appearance& appearance();

    static std::shared_ptr<PageControl> create(Rect frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    // Neither count nor page is clamped. visibleText prints currentPage + 1, so page 0 with 3
    // pages reads "page 1 of 3".
    void setNumberOfPages(int pages) { m_numberOfPages = pages; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    std::optional<Color> pageIndicatorTintColor() const { return m_pageTint; }
    void setPageIndicatorTintColor(std::optional<Color> color) {
        m_pageTint = color;
        // The flag is raised even when the colour is nullopt, so an explicit empty tint also keeps
        // the proxy's tint out.
        m_pageTintSet = true;
    }
    std::optional<Color> currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> color) {
        m_currentTint = color;
        m_currentTintSet = true;
    }
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }

    void setBackgroundColor(std::optional<Color> color) override;
    std::optional<std::string> visibleText() const override;
    void willMoveToWindow(const std::shared_ptr<Window>& newWindow) override;

protected:
    explicit PageControl(Rect frame);

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    std::optional<Color> m_pageTint;
    std::optional<Color> m_currentTint;
    bool m_hidesForSinglePage = false;
    bool m_pageTintSet = false;
    bool m_currentTintSet = false;
    // Raised by the overridden setBackgroundColor. The proxy then stops applying its background,
    // which goes straight to View's setter.
    bool m_backgroundSet = false;
    void applyAppearance();
};

} // namespace ui
