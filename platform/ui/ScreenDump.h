#pragma once

#include <string>

namespace ui {

class View;
class Window;

// The screen as text: the visible windows, top-most last, each an indented tree of its views with
// class, accessibility identifier (#id) or outlet name (@outlet), text or title in quotes (else its
// accessibility label), an image view's image name, frame, "hidden" (or, in the dump of the whole
// screen, "covered" when a large opaque view drawn later hides all of it) and the opacity shown when it
// is not 1. An alert shows as its title, message and actions.
//
//   Window (0, 0, 375, 667) key
//     View (0, 0, 375, 667)
//       Label @appName "Orvitane" (16, 100, 343, 40)
//       Button #go "Go" (16, 200, 343, 44) opacity=0.5
//     Alert "App menu" style=actionSheet
//       Action "Refresh" #reload_button
class ScreenDump {
public:
    static std::string dump();
    static std::string dump(const Window& window);
    static std::string dump(const View& view, int indent = 0);
};

} // namespace ui
