#pragma once

#include "platform/ui/Object.h"

#include <memory>

namespace ui {

class Screen;

// The one scene of the application: the screen its windows show on. Windows can be made for it.
class WindowScene : public Object {
public:
    // The application's scene (there is exactly one on this device).
    static std::shared_ptr<WindowScene> main();

    std::shared_ptr<Screen> screen() const;

private:
    WindowScene() = default;
};

} // namespace ui
