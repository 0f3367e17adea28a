/*
 * Implements the top-level view that hosts a root controller, drives its appearance from the
 * window's visibility, and dispatches touch and motion events. A window registers itself with the
 * shared Application once, on the first call that sets a root, shows, hides or makes it key.
 * deliverTouches keeps state for each touch sequence: the hit view, the recognizers collected at
 * began, and whether the view was cancelled. That state lasts from a began event until the ended
 * or cancelled event that clears it.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Window> Window::create() {
    return create(Screen::main()->bounds());
}
std::shared_ptr<Window> Window::create(Rect frame) {
    return std::shared_ptr<Window>(new Window(frame));
}

std::shared_ptr<Window> Window::create(const std::shared_ptr<WindowScene>& scene) {
    return std::shared_ptr<Window>(new Window(scene));
}

Window::Window(Rect frame) : View(frame), m_scene(WindowScene::main()) {
    // A new window is hidden until shown.
    layer()->setHidden(true);
}

Window::Window(const std::shared_ptr<WindowScene>& scene)
    : Window(scene ? scene->screen()->bounds() : Screen::main()->bounds()) {
    m_scene = scene;
}

std::shared_ptr<Window> Window::window() const {
    // A window is its own window; the const cast lets this const method return a mutable pointer
    // from shared_from_this.
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::shared();
}

void Window::registerWithApplication() {
    // m_registered makes the registration happen at most once.
    if (m_registered)
        return;
    m_registered = true;
    Application::shared()->addWindow(window());
}

void Window::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The window keeps its root view at its size at once; what is inside follows in the layout pass.
    applyPendingResize();
}

static void removePresentedViews(const std::shared_ptr<ViewController>& root) {
    // Walks the presented chain from the root and removes each loaded view from its superview; the
    // controller links stay as they are.
    for (auto p = root ? root->presentedViewController() : nullptr; p; p = p->presentedViewController())
        if (auto v = p->viewIfLoaded())
            v->removeFromSuperview();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == m_rootViewController)
        return;
    registerWithApplication();
    // Appearance calls happen only while the window is visible; a hidden window gets them later
    // from setHidden. The old root's view is removed only when this window is its superview.
    bool visible = !isHidden();
    auto old = m_rootViewController;
    if (old) {
        if (visible)
            old->beginAppearanceTransition(false, false);
        removePresentedViews(old);
        if (auto v = old->viewIfLoaded(); v && v->superview().get() == this)
            v->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    if (auto root = m_rootViewController) {
        auto v = root->view();
        v->setFrame(bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        if (visible)
            root->beginAppearanceTransition(true, false);
        // Index 0 keeps the root view beneath views added later, such as presented ones.
        insertSubview(v, 0);
        if (visible)
            root->endAppearanceTransition();
    }
    setNeedsLayout();
}

void Window::makeKeyAndVisible() {
    registerWithApplication();
    setHidden(false);
    makeKey();
}

void Window::makeKey() {
    registerWithApplication();
    Application::shared()->setKeyWindow(window());
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

void Window::setHidden(bool hidden) {
    // Unchanged visibility does nothing. Showing takes a new ordering stamp, sends viewWillAppear,
    // unhides, then sends viewDidAppear; hiding mirrors this and then tells the application.
    if (hidden == isHidden())
        return;
    registerWithApplication();
    auto root = m_rootViewController;
    if (!hidden) {
        m_orderingStamp = Application::shared()->nextOrderingStamp();
        if (root)
            root->beginAppearanceTransition(true, false);
        View::setHidden(false);
        if (root)
            root->endAppearanceTransition();
        setNeedsLayout();
    } else {
        if (root)
            root->beginAppearanceTransition(false, false);
        View::setHidden(true);
        if (root)
            root->endAppearanceTransition();
        Application::shared()->windowHidden(*this);
    }
}

void Window::sendEvent(const Event& event) {
    // Motion goes to the first responder, or to the window when there is none, as a began and
    // ended pair in one call.
    if (event.type == EventType::motion) {
        std::shared_ptr<Responder> target = firstResponder();
        if (!target)
            target = window();
        target->motionBegan(event.subtype, &event);
        target->motionEnded(event.subtype, &event);
        return;
    }
    if (event.type == EventType::touches)
        deliverTouches(event);
}

void Window::deliverTouches(const Event& event) {
    if (event.touches.empty())
        return;
    // The first touch's phase stands for the whole event.
    auto phase = event.touches.front()->phase;
    auto self = window();
    if (phase == Touch::Phase::began) {
        // The hit point is the average of all touch locations; for example, touches at (100,200)
        // and (140,260) are hit-tested at (120,230).
        Point p{0, 0};
        for (const auto& t : event.touches) {
            p.x += t->locationInWindow.x / double(event.touches.size());
            p.y += t->locationInWindow.y / double(event.touches.size());
        }
        auto hit = hitTest(convertFrom(p, nullptr), &event);
        m_touchView = hit;
        m_touchRecognizers.clear();
        m_touchesCancelledForView = false;
        if (!hit)
            return;
        for (const auto& t : event.touches) {
            t->view = hit;
            t->window = self;
        }
        auto control = std::dynamic_pointer_cast<Control>(hit);
        // A control under a single touch keeps one-tap, one-finger recognizers of its superviews
        // from seeing it; the hit view's own recognizers still see it.
        const bool controlTakesTap =
            control && control->takesSingleTapsFromEnclosingRecognizers() && event.touches.size() == 1;
        // Collects recognizers from the hit view up to the root, skipping disabled ones and those
        // whose delegate declines the first touch.
        for (auto v = hit; v; v = v->superview())
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled())
                    continue;
                if (auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r);
                    tap && controlTakesTap && v != hit && tap->numberOfTapsRequired() == 1 &&
                    tap->numberOfTouchesRequired() == 1)
                    continue;
                auto d = r->delegate();
                if (d && !d->gestureRecognizerShouldReceiveTouch(*r, *event.touches.front()))
                    continue;
                m_touchRecognizers.push_back(r);
            }
        // Iterates over a copy, so a recognizer callback that changes the collected list cannot
        // disturb the loop.
        auto recognizers = m_touchRecognizers;
        for (const auto& r : recognizers)
            r->touchesBegan(event.touches, event);
        hit->touchesBegan(event.touches, event);
        return;
    }
    auto view = m_touchView.lock();
    auto recognizers = m_touchRecognizers;
    // Cancels the hit view at most once per sequence; after that it gets no more moves or ends.
    auto cancelView = [&] {
        if (view && !m_touchesCancelledForView) {
            m_touchesCancelledForView = true;
            view->touchesCancelled(event.touches, event);
        }
    };
    auto recognizedAndCancels = [&] {
        return std::any_of(recognizers.begin(), recognizers.end(),
                           [](const auto& r) { return r->hasRecognized() && r->cancelsTouchesInView(); });
    };
    if (phase == Touch::Phase::moved || phase == Touch::Phase::stationary) {
        for (const auto& r : recognizers)
            if (r->isEnabled())
                r->touchesMoved(event.touches, event);
        if (recognizedAndCancels())
            cancelView();
        else if (view && !m_touchesCancelledForView)
            view->touchesMoved(event.touches, event);
        return;
    }
    // One gesture wins a touch sequence: once a recognizer has begun, those still deciding fail.
    bool someoneBegan = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) {
        return r->state() == GestureRecognizerState::began || r->state() == GestureRecognizerState::changed;
    });
    for (const auto& r : recognizers) {
        if (!r->isEnabled())
            continue;
        // A recognizer still possible while another has begun gets no end or cancel here, only the
        // reset below.
        if (someoneBegan && r->state() == GestureRecognizerState::possible)
            continue;
        if (phase == Touch::Phase::cancelled)
            r->touchesCancelled(event.touches, event);
        else
            r->touchesEnded(event.touches, event);
    }
    if (phase == Touch::Phase::cancelled || recognizedAndCancels())
        cancelView();
    else if (view && !m_touchesCancelledForView)
        view->touchesEnded(event.touches, event);
    // Every collected recognizer is reset and the sequence state cleared, so the next began starts
    // fresh.
    for (const auto& r : recognizers)
        r->reset();
    m_touchRecognizers.clear();
    m_touchView.reset();
}

} // namespace ui
