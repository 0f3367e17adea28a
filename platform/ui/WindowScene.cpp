/*
 * Hands out one lazily created scene for the whole process; its screen is always the main screen.
 */
#include "platform/ui/WindowScene.h"

#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<WindowScene> WindowScene::main() {
    static std::shared_ptr<WindowScene> scene(new WindowScene);
    return scene;
}

std::shared_ptr<Screen> WindowScene::screen() const {
    return Screen::main();
}

} // namespace ui
