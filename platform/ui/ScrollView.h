#pragma once

#include "platform/ui/View.h"

namespace ui {

// A view whose bounds origin is the content offset.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(Rect frame = {});

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size) { m_contentSize = size; }
    // Room kept around the content, such as for a bar that lies over the top of the view.
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets inset) { m_contentInset = inset; }
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

protected:
    explicit ScrollView(Rect frame) : View(frame) {}

private:
    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_paging = false;
    bool m_scrollEnabled = true;
};

} // namespace ui
