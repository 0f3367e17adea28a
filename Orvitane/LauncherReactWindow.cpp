/*
 * Swaps the host's app window factory for one that makes LauncherReactWindow, whose shake handler
 * opens the running app's menu.
 */
#include "Orvitane/LauncherReactWindow.h"

#include "BrovakNative/AppRunner.h"

std::shared_ptr<LauncherReactWindow> LauncherReactWindow::create(ui::Rect frame) {
    return std::shared_ptr<LauncherReactWindow>(new LauncherReactWindow(frame));
}

void LauncherReactWindow::install() {
    BrovakReactWindow::setFactory([](ui::Rect frame) { return LauncherReactWindow::create(frame); });
}

void LauncherReactWindow::motionBegan(ui::EventSubtype motion, const ui::Event*) {
    // Every other motion is dropped.
    if (motion == ui::EventSubtype::motionShake)
        AppRunner::instance()->showAppMenu();
}
