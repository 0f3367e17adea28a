#pragma once

#include "platform/ui/NavigationController.h"

#include <memory>

// A navigation controller whose edge swipe back may always begin: it decides for its own interactive
// pop gesture recognizer. Main thread.
class SwipeBackNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<SwipeBackNavigationController>
    create(std::shared_ptr<ui::ViewController> rootViewController = nullptr);

    void viewDidLoad() override;
    // True for every recognizer, also with only the root screen on the stack (the swipe then pops nothing).
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

protected:
    SwipeBackNavigationController() = default;
};
