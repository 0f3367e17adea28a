/*
 * Keeps one process-wide window factory and makes each window through it, falling back to a plain
 * BrovakReactWindow when no factory is installed or the factory returns null.
 */
#include "BrovakNative/BrovakReactWindow.h"

namespace {
// Main thread only, like the windows it makes.
BrovakReactWindow::Factory& installedFactory() {
    // A function-local static exists from its first use, whatever the order of static
    // initialisation.
    static BrovakReactWindow::Factory factory;
    return factory;
}
} // namespace

std::shared_ptr<BrovakReactWindow> BrovakReactWindow::create(ui::Rect frame) {
    if (const auto& factory = installedFactory())
        if (auto window = factory(frame))
            return window;
    return std::shared_ptr<BrovakReactWindow>(new BrovakReactWindow(frame));
}

void BrovakReactWindow::setFactory(Factory factory) {
    installedFactory() = std::move(factory);
}
