/*
 * Provides the single shared Screen, built on the first call through a function-local static and
 * returned by every later call.
 */
#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<Screen> Screen::main() {
    static std::shared_ptr<Screen> screen(new Screen);
    return screen;
}

} // namespace ui
