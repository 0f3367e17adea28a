/*
 * Sets this navigation controller as the delegate of its own interactive pop gesture recognizer,
 * and that recognizer may then always begin.
 */
#include "Orvitane/SwipeBackNavigationController.h"

std::shared_ptr<SwipeBackNavigationController>
SwipeBackNavigationController::create(std::shared_ptr<ui::ViewController> rootViewController) {
    auto controller = std::shared_ptr<SwipeBackNavigationController>(new SwipeBackNavigationController);
    if (rootViewController)
        controller->setViewControllers({std::move(rootViewController)}, false);
    return controller;
}

void SwipeBackNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    if (auto recognizer = interactivePopGestureRecognizer()) {
        recognizer->setEnabled(true);
        // create() makes the controller inside a shared_ptr, which shared_from_this() needs before
        // it can hand out this delegate pointer.
        recognizer->setDelegate(std::static_pointer_cast<SwipeBackNavigationController>(shared_from_this()));
    }
}

bool SwipeBackNavigationController::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    return true;
}
