#pragma once

#include <memory>

namespace ui {
class ViewController;
}

namespace js {

// The top-most presented screen of the key window: its root view controller, followed up the chain
// of presented controllers; null when there is no key window or it has no root. Main thread.
std::shared_ptr<ui::ViewController> presentedViewController();

} // namespace js
