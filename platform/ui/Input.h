#pragma once

#include "platform/ui/Device.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

// The device's input: what a finger, the keyboard or the device itself does, delivered the way the
// real events would be (hit-testing, gesture recognizers, controls' actions, the first responder).
// Tests and the device console use it; main thread only.
//
// Targets are found among the visible views of the visible windows, front-most first: by accessibility
// identifier, then by outlet name, then by the text or title the view shows (or its accessibility
// label).
class Input {
public:
    static std::shared_ptr<View> find(const std::string& target);
    // True when neither the view nor any superview is hidden or transparent, and its window is shown.
    static bool isVisible(const View& view);
    // The front-most visible window that takes a touch at the point (screen coordinates).
    static std::shared_ptr<Window> windowAt(Point point);

    // A one-finger tap on the centre of the target; false (and no tap) when no such target is visible or
    // another view covers it there.
    static bool tap(const std::string& target);
    static bool tap(const std::shared_ptr<View>& view);
    // A tap with `fingers` fingers at a point of the screen.
    static bool tapAt(Point point, int fingers = 1);
    // The alert action with this title or accessibility identifier, on the front-most alert.
    static bool tapAlertAction(const std::string& titleOrIdentifier);
    // The row of the front-most visible table.
    static bool tapRow(int row, int section = 0);
    // The right bar button of the front-most navigation bar.
    static bool tapRightBarButton();

    // Fingers down at a point (held until lift), moved, lifted.
    static bool press(Point point, int fingers = 1);
    static void moveTo(Point point);
    static void lift();
    static bool isPressing();
    // A press held for `seconds` on the run loop's clock, then lifted.
    static bool longPress(Point point, int fingers, double seconds);

    // Three fingers on the centre of the screen: a tap, or a press to be lifted with lift(). False (and
    // no touch) when no gesture recognizer there takes three fingers.
    static bool threeFingerTap();
    static bool threeFingerPress();
    // Whether a recognizer of the front-most window at the point would take a gesture of `fingers`.
    static bool gestureTakes(Point point, int fingers);

    // A one-finger drag in steps.
    static bool drag(Point from, Point to, int steps = 5);
    // A swipe from the left edge: past half way (complete) or back (abandoned).
    static bool edgeSwipeBack(bool complete);
    // A page swipe on the front-most page view controller: forward or back, completing or abandoned.
    static bool swipePage(bool forward, bool complete);

    // Typing into the key window's first responder (a text field); false when no field has the focus.
    static bool hasFocusedField();
    static bool type(const std::string& text);
    static bool deleteBackward();
    // Select all, then delete.
    static bool clearText();
    static bool pressReturn();

    // The device: a shake to the key window's first responder, and a rotation. False when the shake
    // went up the whole responder chain with nothing taking it.
    static bool shake();
    static void rotate(DeviceOrientation orientation);

private:
    static std::shared_ptr<Window> keyOrFrontWindow();
};

} // namespace ui
