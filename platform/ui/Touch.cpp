/*
 * Converts the window location into a view's coordinates, or returns it unchanged when there is no
 * view or live window.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

Point Touch::location(const View* inView) const {
    auto w = window.lock();
    if (!inView || !w)
        return locationInWindow;
    return inView->convertFrom(locationInWindow, w.get());
}

} // namespace ui
