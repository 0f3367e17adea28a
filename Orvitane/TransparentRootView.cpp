/*
 * Hooks every script root view's move to a window so that its background becomes a colour with
 * zero alpha.
 */
#include "Orvitane/TransparentRootView.h"

#include "platform/script/RootView.h"

void TransparentRootView::install() {
    js::RootView::setWillMoveToWindowExtension(
        [](js::RootView& view, const std::shared_ptr<ui::Window>&) { clearBackground(view); });
}

void TransparentRootView::clearBackground(js::RootView& view) {
    view.setBackgroundColor(ui::Color::white(0, 0));
}
