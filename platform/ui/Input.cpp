/*
 * Drives the UI the way a finger or keyboard would, for tests and scripted use. Views are found by
 * searching visible windows front-first, and screen points are turned into window-local touches
 * sent through Window::sendEvent. A single static Pressing holds the current press: press starts
 * it, moveTo updates the same Touch objects, and lift ends it. Starting a press lifts any earlier
 * one first. Text goes to the key window's first responder when it is a TextField, and rotate
 * swaps the screen size and tells the view controllers.
 */
#include "platform/ui/Input.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <functional>

namespace ui {

namespace {

// A null window means no press is in progress. The same Touch objects are kept from began through
// moved to ended, so the window sees them as one sequence.
struct Pressing {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<Touch>> touches;
};
Pressing& pressing() {
    static Pressing p;
    return p;
}

// The application lists windows back to front; walking it in reverse gives front-first order.
std::vector<std::shared_ptr<Window>> visibleWindowsFrontFirst() {
    std::vector<std::shared_ptr<Window>> result;
    auto all = Application::shared()->windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->isHidden())
            result.push_back(*it);
    return result;
}

// Front-most first: later subviews before earlier ones, a view before its subviews.
std::shared_ptr<View> search(const std::shared_ptr<View>& view,
                             const std::function<bool(const View&)>& match) {
    // A hidden view, or one whose presentation opacity is below 0.01 (mid-animation values count),
    // hides its whole subtree from the search.
    if (view->isHidden() || view->layer()->presentationOpacity() < 0.01f)
        return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto found = search(*it, match))
            return found;
    // A view is matched only after all its subviews have been tried, so a match deeper in the tree
    // wins over its ancestors.
    return match(*view) ? view : nullptr;
}

std::shared_ptr<View> searchWindows(const std::function<bool(const View&)>& match) {
    for (const auto& w : visibleWindowsFrontFirst())
        if (auto found = search(w, match))
            return found;
    return nullptr;
}

// Adds the window's origin; this undoes the local-point conversion done in press and windowAt.
Point screenPoint(const std::shared_ptr<Window>& window, Point inWindow) {
    return {inWindow.x + window->frame().origin.x, inWindow.y + window->frame().origin.y};
}

void send(const std::shared_ptr<Window>& window, const std::vector<std::shared_ptr<Touch>>& touches,
          Touch::Phase phase) {
    Event e;
    e.type = EventType::touches;
    e.timestamp = fnd::Clock::current()->now();
    // The phase is written onto the shared touches in place, so after sending they carry the last
    // phase.
    for (const auto& t : touches)
        t->phase = phase;
    e.touches = touches;
    window->sendEvent(e);
}

std::vector<std::shared_ptr<Touch>> makeTouches(const std::shared_ptr<Window>& window, Point inWindow,
                                                int fingers) {
    std::vector<std::shared_ptr<Touch>> touches;
    for (int i = 0; i < fingers; ++i) {
        auto t = std::make_shared<Touch>();
        // Fingers side by side, centred on the point.
        t->locationInWindow = {inWindow.x + (i - (fingers - 1) / 2.0) * 8, inWindow.y};
        t->window = window;
        touches.push_back(t);
    }
    return touches;
}

} // namespace

// Every view up the superview chain must be shown and at least 0.01 opaque, and the chain must end
// at a Window. A detached view counts as not visible.
bool Input::isVisible(const View& view) {
    for (const View* v = &view; v;) {
        if (v->isHidden() || v->layer()->presentationOpacity() < 0.01f)
            return false;
        auto parent = v->superview();
        if (!parent)
            return dynamic_cast<const Window*>(v) != nullptr;
        v = parent.get();
    }
    return false;
}

std::shared_ptr<View> Input::find(const std::string& target) {
    // Each kind of match is tried across all windows before the next kind: identifier, then outlet
    // name, then visible text, then accessibility label. When nothing matches the result is null.
    if (auto v = searchWindows([&](const View& v) { return v.accessibilityIdentifier() == target; }))
        return v;
    if (auto v = searchWindows([&](const View& v) { return v.outletName() == target; }))
        return v;
    if (auto v = searchWindows([&](const View& v) { return v.visibleText() == target; }))
        return v;
    return searchWindows([&](const View& v) { return v.accessibilityLabel() == target; });
}

std::shared_ptr<Window> Input::windowAt(Point point) {
    for (const auto& w : visibleWindowsFrontFirst()) {
        Point local{point.x - w->frame().origin.x, point.y - w->frame().origin.y};
        // A window whose hit test finds no view lets the point fall through to the windows behind
        // it.
        if (w->hitTest(local, nullptr))
            return w;
    }
    return nullptr;
}

std::shared_ptr<Window> Input::keyOrFrontWindow() {
    if (auto key = Application::shared()->keyWindow(); key && !key->isHidden())
        return key;
    auto front = visibleWindowsFrontFirst();
    return front.empty() ? nullptr : front.front();
}

bool Input::press(Point point, int fingers) {
    // Any earlier press is ended first, and its ended phase is sent before the new began.
    if (isPressing())
        lift();
    auto window = windowAt(point);
    if (!window)
        return false;
    Point local{point.x - window->frame().origin.x, point.y - window->frame().origin.y};
    auto& p = pressing();
    p.window = window;
    p.touches = makeTouches(window, local, fingers);
    send(window, p.touches, Touch::Phase::began);
    return true;
}

void Input::moveTo(Point point) {
    auto& p = pressing();
    if (!p.window)
        return;
    Point local{point.x - p.window->frame().origin.x, point.y - p.window->frame().origin.y};
    // The positions are recomputed with the same finger spread and copied onto the existing
    // touches, so the touch identities do not change.
    auto fresh = makeTouches(p.window, local, int(p.touches.size()));
    for (std::size_t i = 0; i < p.touches.size(); ++i)
        p.touches[i]->locationInWindow = fresh[i]->locationInWindow;
    send(p.window, p.touches, Touch::Phase::moved);
}

void Input::lift() {
    auto& p = pressing();
    if (!p.window)
        return;
    // The shared state is cleared before ended is sent, so code run by the event sees no press in
    // progress.
    auto window = std::move(p.window);
    auto touches = std::move(p.touches);
    p.window.reset();
    p.touches.clear();
    send(window, touches, Touch::Phase::ended);
}

bool Input::isPressing() {
    return pressing().window != nullptr;
}

bool Input::tapAt(Point point, int fingers) {
    if (!press(point, fingers))
        return false;
    // Began is followed at once by ended, with no moved phase and no run-loop time in between.
    lift();
    return true;
}

bool Input::tap(const std::shared_ptr<View>& view) {
    if (!view || !isVisible(*view))
        return false;
    auto window = view->window();
    Rect b = view->bounds();
    // The centre of the bounds, e.g. bounds (0, 0, 100, 40) give (50, 20), is converted to window
    // coordinates and then to screen coordinates.
    Point centre = view->convert(Point{b.origin.x + b.width() / 2, b.origin.y + b.height() / 2}, nullptr);
    Point onScreen = screenPoint(window, centre);
    // A target under another view (an alert's backdrop, a screen pushed on top) cannot be reached: the
    // finger would land on what covers it. A target inside a control (a button's label) reaches the control.
    auto front = windowAt(onScreen);
    // The front window at that point may not be the view's own window, so the centre is converted
    // into the front window's coordinates before hit-testing.
    auto hit = front ? front->hitTest(front->convertFrom(centre, window.get()), nullptr) : nullptr;
    if (!hit || !(hit->isDescendant(*view) || view->isDescendant(*hit)))
        return false;
    return tapAt(onScreen);
}

bool Input::tap(const std::string& target) {
    return tap(find(target));
}

bool Input::tapAlertAction(const std::string& titleOrIdentifier) {
    // Only the front-most window holding an alert's view is searched. If the action is not found
    // there, the result is false and the windows behind are not searched.
    for (const auto& w : visibleWindowsFrontFirst()) {
        auto alertView = search(w, [](const View& v) {
            return std::dynamic_pointer_cast<AlertController>(v.owningViewController()) != nullptr;
        });
        if (!alertView)
            continue;
        auto alert = std::static_pointer_cast<AlertController>(alertView->owningViewController());
        for (const auto& action : alert->actions()) {
            auto v = action->representer();
            // Actions with no representing view are skipped, because there is nothing to tap.
            if (!v)
                continue;
            if (action->title() == titleOrIdentifier || v->accessibilityIdentifier() == titleOrIdentifier) {
                // An action scrolled out of sight is scrolled to first, as a finger would.
                alert->scrollToAction(action);
                return tap(v);
            }
        }
        return false;
    }
    return false;
}

bool Input::tapRow(int row, int section) {
    auto found = searchWindows([](const View& v) { return dynamic_cast<const TableView*>(&v) != nullptr; });
    auto table = std::dynamic_pointer_cast<TableView>(found);
    if (!table)
        return false;
    // The index is built as {section, row}, the reverse of this function's argument order.
    auto cell = table->cellForRow({section, row});
    if (!cell)
        return false;
    // A row out of sight is scrolled to first, as a finger would.
    Rect visible = table->bounds();
    Rect f = cell->frame();
    if (f.minY() < visible.minY() || f.maxY() > visible.maxY()) {
        // The offset is clamped to the range 0 to maxOffset: content 1000 high with bounds 400
        // high gives a maximum of 600, so a cell at y 800 scrolls to 600.
        double maxOffset = std::max(0.0, table->contentSize().height - visible.height());
        table->setContentOffset({visible.origin.x, std::clamp(f.minY(), 0.0, maxOffset)});
    }
    return tap(std::static_pointer_cast<View>(cell));
}

bool Input::tapRightBarButton() {
    auto bar = std::dynamic_pointer_cast<NavigationBar>(
        searchWindows([](const View& v) { return dynamic_cast<const NavigationBar*>(&v) != nullptr; }));
    if (!bar || !bar->topItem() || !bar->topItem()->rightBarButtonItem())
        return false;
    const auto& subs = bar->subviews();
    // Taps the last subview whose origin lies in the right half of the bar, e.g. x above 187.5 for
    // a width of 375.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if ((*it)->frame().origin.x > bar->bounds().width() / 2)
            return tap(*it);
    return false;
}

bool Input::longPress(Point point, int fingers, double seconds) {
    if (!press(point, fingers))
        return false;
    // The main run loop runs while the touches are down, so timers and delayed work can fire
    // before the lift.
    fnd::RunLoop::main()->runFor(fnd::seconds(seconds));
    lift();
    return true;
}

static Point screenCentre() {
    // Only the size of the bounds is used; the origin is taken as (0, 0).
    Rect b = Screen::main()->bounds();
    return {b.width() / 2, b.height() / 2};
}

bool Input::gestureTakes(Point point, int fingers) {
    auto window = windowAt(point);
    if (!window)
        return false;
    Point local{point.x - window->frame().origin.x, point.y - window->frame().origin.y};
    // Walks from the hit view up through its superviews. Only enabled tap and long-press
    // recognizers needing exactly this number of fingers count.
    for (auto v = window->hitTest(local, nullptr); v; v = v->superview())
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled())
                continue;
            if (auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r);
                tap && tap->numberOfTouchesRequired() == fingers)
                return true;
            if (auto press = std::dynamic_pointer_cast<LongPressGestureRecognizer>(r);
                press && press->numberOfTouchesRequired() == fingers)
                return true;
        }
    return false;
}

bool Input::threeFingerTap() {
    // If no recognizer would take three fingers, the result is false and no touches are sent.
    return gestureTakes(screenCentre(), 3) && tapAt(screenCentre(), 3);
}
bool Input::threeFingerPress() {
    // The press is left in progress; a later lift or press ends it.
    return gestureTakes(screenCentre(), 3) && press(screenCentre(), 3);
}

bool Input::drag(Point from, Point to, int steps) {
    if (!press(from, 1))
        return false;
    // Steps are evenly spaced and the last one lands exactly on the target, e.g. (0, 0) to (60, 0)
    // in 6 steps moves through x 10, 20 and so on up to 60.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double f = double(i) / steps;
        moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    lift();
    return true;
}

bool Input::edgeSwipeBack(bool complete) {
    Rect b = Screen::main()->bounds();
    double y = b.height() / 2;
    // Starts 4 points from the left edge at mid-height. On a width of 400 a complete swipe ends at
    // 280 and an incomplete one at 120.
    return drag({4, y}, {complete ? b.width() * 0.7 : b.width() * 0.3, y}, 6);
}

bool Input::swipePage(bool forward, bool complete) {
    auto found = searchWindows([](const View& v) {
        return std::dynamic_pointer_cast<PageViewController>(v.owningViewController()) != nullptr;
    });
    if (!found)
        return false;
    auto pager = std::static_pointer_cast<PageViewController>(found->owningViewController());
    auto scroll = pager->scrollView();
    if (!scroll || !isVisible(*scroll))
        return false;
    // A drag across the pages: past half the width completes the turn, a short one springs back.
    Rect b = scroll->bounds();
    double w = b.width();
    double y = b.origin.y + b.height() / 2;
    // For a width of 300 moving forward and completing, the drag starts at 270, travels 210 and
    // ends at 60.
    double startX = b.origin.x + (forward ? w * 0.9 : w * 0.1);
    double distance = complete ? w * 0.7 : w * 0.2;
    double endX = forward ? startX - distance : startX + distance;
    auto window = scroll->window();
    Point from = screenPoint(window, scroll->convert(Point{startX, y}, nullptr));
    Point to = screenPoint(window, scroll->convert(Point{endX, y}, nullptr));
    auto before = pager->viewControllers();
    // A complete swipe also requires the displayed controllers to have changed; an incomplete one
    // reports only whether the drag started.
    return drag(from, to, 6) && (!complete || pager->viewControllers() != before);
}

static std::shared_ptr<TextField> focusedField() {
    auto w = Application::shared()->keyWindow();
    // Null when there is no key window or its first responder is not a TextField.
    return w ? std::dynamic_pointer_cast<TextField>(w->firstResponder()) : nullptr;
}

bool Input::hasFocusedField() {
    return focusedField() != nullptr;
}

bool Input::type(const std::string& text) {
    auto field = focusedField();
    if (!field)
        return false;
    field->insertText(text);
    return true;
}

bool Input::deleteBackward() {
    auto field = focusedField();
    if (!field)
        return false;
    field->deleteBackward();
    return true;
}

bool Input::clearText() {
    auto field = focusedField();
    if (!field)
        return false;
    field->deleteAll();
    return true;
}

bool Input::pressReturn() {
    auto field = focusedField();
    if (!field)
        return false;
    field->pressReturn();
    return true;
}

bool Input::shake() {
    auto w = keyOrFrontWindow();
    if (!w)
        return false;
    Event e;
    e.type = EventType::motion;
    e.subtype = EventSubtype::motionShake;
    e.timestamp = fnd::Clock::current()->now();
    w->sendEvent(e);
    // The count is read back from the event after sending; the result is true when it is below
    // two.
    return e.motionPhasesUnhandled < 2;
}

static void transitionControllers(const std::shared_ptr<ViewController>& root, Size size,
                                  const std::shared_ptr<TransitionCoordinator>& coordinator) {
    // Starts at the root controller and follows the chain of presented controllers.
    for (auto c = root; c; c = c->presentedViewController())
        c->viewWillTransition(size, coordinator);
}

void Input::rotate(DeviceOrientation orientation) {
    auto device = Device::current();
    if (device->orientation() == orientation)
        return;
    bool landscape =
        orientation == DeviceOrientation::landscapeLeft || orientation == DeviceOrientation::landscapeRight;
    bool portrait =
        orientation == DeviceOrientation::portrait || orientation == DeviceOrientation::portraitUpsideDown;
    Rect bounds = Screen::main()->bounds();
    bool isLandscape = bounds.width() > bounds.height();
    Size size = bounds.size;
    // The width and height are swapped only when the orientation's shape differs from the current
    // bounds, e.g. 390×844 turned to landscapeLeft becomes 844×390.
    if ((landscape && !isLandscape) || (portrait && isLandscape))
        size = {bounds.height(), bounds.width()};
    if (!(size == bounds.size)) {
        // Controllers of visible windows are told before the screen and window frames change,
        // while every window, hidden ones included, is resized. Completion is posted 0.3 seconds
        // later on the main run loop.
        auto coordinator = TransitionCoordinator::create(size, 0.3);
        auto windows = Application::shared()->windows();
        for (const auto& w : windows)
            if (!w->isHidden())
                transitionControllers(w->rootViewController(), size, coordinator);
        Screen::main()->setBounds({{0, 0}, size});
        for (const auto& w : windows)
            w->setFrame({{0, 0}, size});
        coordinator->runAnimations();
        fnd::RunLoop::main()->postAfter(fnd::seconds(0.3), [coordinator] { coordinator->complete(); });
    }
    // The orientation is recorded even when the size is unchanged, as when going from portrait to
    // portraitUpsideDown.
    device->setOrientation(orientation);
    // The keyboard turns with the screen and tells of its new frame once the rotation is known.
    Keyboard::shared().screenDidChange();
}

} // namespace ui
