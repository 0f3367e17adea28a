/*
 * Finds the screen on top of the key window by following presentedViewController from the root
 * until a controller presents nothing.
 */
#include "platform/script/PresentedViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace js {

std::shared_ptr<ui::ViewController> presentedViewController() {
    auto window = ui::Application::shared()->keyWindow();
    if (!window)
        return nullptr;
    auto controller = window->rootViewController();
    while (controller && controller->presentedViewController())
        controller = controller->presentedViewController();
    return controller;
}

} // namespace js
