/*
 * Scrolls by moving the bounds origin, which is the content offset; an animated change runs the
 * same setBounds inside a 0.3-second View::animate block.
 */
#include "platform/ui/ScrollView.h"

namespace ui {

std::shared_ptr<ScrollView> ScrollView::create(Rect frame) {
    return std::shared_ptr<ScrollView>(new ScrollView(frame));
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    Rect b = bounds();
    b.origin = offset;
    if (animated)
        View::animate(0.3, [&] { setBounds(b); });
    else
        setBounds(b);
}

} // namespace ui
