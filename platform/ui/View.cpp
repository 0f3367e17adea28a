/*
 * Keeps a tree of views over their layers: each view owns its subviews through shared pointers and
 * points up to its superview weakly, while its frame and bounds live in the layer. A size change
 * records the old size and marks the view for layout. The subviews follow by their autoresizing
 * masks either at once or in the layout pass that setNeedsLayout posts to the main loop once per
 * turn for every window. Adding and removing subviews sends the will and did notifications for
 * window and superview around the edit of the list. Block and keyframe animations wrap their
 * changes in an AnimationTransaction.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace ui {

std::shared_ptr<View> View::create(Rect frame) {
    return std::shared_ptr<View>(new View(frame));
}

// Without a given layer a new one is made; the layer gets a raw pointer back to this view and the
// frame, written straight to its fields.
View::View(Rect frame, std::shared_ptr<Layer> layer) : m_layer(layer ? std::move(layer) : Layer::create()) {
    m_layer->m_view = this;
    m_layer->m_frame = frame;
}

// The layer is held by shared pointer and can outlive this view; the check leaves alone a
// back-pointer that names some other view.
View::~View() {
    if (m_layer->m_view == this)
        m_layer->m_view = nullptr;
}

// The size is read before the layer changes so that sizeChanged learns the old one; a move that
// keeps the size starts no resize and no layout.
void View::setFrame(const Rect& frame) {
    Size old = m_layer->frame().size;
    m_layer->setFrame(frame);
    if (!(old == frame.size))
        sizeChanged(old);
}

// As in setFrame, only a change of the bounds size, not of its origin, starts a resize.
void View::setBounds(const Rect& bounds) {
    Size old = m_layer->frame().size;
    m_layer->setBounds(bounds);
    if (!(old == bounds.size))
        sizeChanged(old);
}

// Whether the view's window gets the layout pass at the end of the turn.
static bool inLaidOutWindow(const View& view) {
    // A window counts only if it is among the application's windows, the list that the posted
    // layout pass walks.
    auto window = view.window();
    if (!window)
        return false;
    for (const auto& w : Application::shared()->windows())
        if (w == window)
            return true;
    return false;
}

// Only the first change since the last autoresize records the old size and snapshots each
// subview's frame; later changes before the pass keep both. Width 320 to 480 to 568 before the
// pass therefore resizes the subviews by the whole 248.
void View::sizeChanged(Size old) {
    if (!m_resizeFrom) {
        m_resizeFrom = old;
        for (const auto& sub : m_subviews)
            sub->m_frameBeforeSuperviewResize = sub->frame();
    }
    // On screen the subviews follow in the layout pass, as the layout of the phone does, so that a
    // layout made inside an animation block animates them. Inside a block they follow at once (and
    // animate with it); so do those of a view that no layout pass reaches.
    if (m_subviews.empty())
        m_resizeFrom.reset(); // nothing follows the new size
    else if (AnimationTransaction::current() || !fnd::RunLoop::isMainThread() || !inLaidOutWindow(*this))
        applyPendingResize();
    setNeedsLayout();
}

// The pending size is cleared first; a size that came back to the recorded one (320, then 480,
// then 320 again) moves no subview.
void View::applyPendingResize() {
    if (!m_resizeFrom)
        return;
    const Size old = *m_resizeFrom;
    m_resizeFrom.reset();
    if (!(old == bounds().size))
        resizeSubviews(old);
}

// Walks a copy of the subview list, so the loop stays valid if the list changes during the
// resizes.
void View::applyPendingResizes() {
    applyPendingResize();
    auto subviews = m_subviews;
    for (const auto& sub : subviews)
        sub->applyPendingResizes();
}

void View::setCenter(Point center) {
    m_layer->setPosition(center);
}

void View::setHidden(bool hidden) {
    m_layer->setHidden(hidden);
}

// The frame moved and sized by the mask for a superview that grew by (dw, dh); the flexible parts share
// the change equally.
static Rect autoresized(Rect f, AutoresizingMask mask, double dw, double dh) {
    // Splits the change among the flexible parts of an axis. Growing by 90 with the left margin,
    // width and right margin flexible moves x by 30 and widens by 30; with only the width
    // flexible, the width takes all 90; with none flexible the frame stays.
    auto share = [](double delta, bool a, bool b, bool c) {
        int parts = int(a) + int(b) + int(c);
        return parts ? delta / parts : 0.0;
    };
    bool l = mask & AutoresizingMask::flexibleLeftMargin, w = mask & AutoresizingMask::flexibleWidth,
         r = mask & AutoresizingMask::flexibleRightMargin;
    bool t = mask & AutoresizingMask::flexibleTopMargin, h = mask & AutoresizingMask::flexibleHeight,
         b = mask & AutoresizingMask::flexibleBottomMargin;
    double sx = share(dw, l, w, r), sy = share(dh, t, h, b);
    if (l)
        f.origin.x += sx;
    if (w)
        f.size.width += sx;
    if (t)
        f.origin.y += sy;
    if (h)
        f.size.height += sy;
    return f;
}

std::optional<Rect> View::orientationFrame(Size superviewSize) const {
    // Frames meant for no known superview (a view given them outside a storyboard's tree) are not used.
    if (!m_orientationFrames ||
        (m_orientationFrames->portraitIn == Size{} && m_orientationFrames->landscapeIn == Size{}))
        return std::nullopt;
    // The orientation comes from the main screen's bounds, not from the superview; only wider than
    // tall is landscape, so a square screen counts as portrait.
    Rect screen = Screen::main()->bounds();
    bool landscape = screen.width() > screen.height();
    const auto& o = *m_orientationFrames;
    Rect f = landscape ? o.landscape : o.portrait;
    Size in = landscape ? o.landscapeIn : o.portraitIn;
    // The stored frame moves by the mask from the size it was made in to the superview's: a
    // landscape frame made in a superview 568 wide and placed in one 480 wide narrows by 88 when
    // only its width is flexible.
    return autoresized(f, m_autoresizingMask, superviewSize.width - in.width,
                       superviewSize.height - in.height);
}

void View::resizeSubviews(Size oldSize) {
    if (!m_autoresizesSubviews)
        return;
    Size now = bounds().size;
    // dw and dh are the change since the size the subviews last followed, the same for every
    // subview.
    double dw = now.width - oldSize.width, dh = now.height - oldSize.height;
    for (const auto& sub : m_subviews) {
        // A view given a frame since this view's size changed (a layout made before the layout pass), or
        // added since, keeps it.
        auto before = std::exchange(sub->m_frameBeforeSuperviewResize, std::nullopt);
        if (!before || !(*before == sub->frame()))
            continue;
        // A view with a frame for each orientation starts from the one for the screen as it is.
        if (auto f = sub->orientationFrame(now)) {
            sub->setFrame(*f);
            continue;
        }
        auto mask = sub->m_autoresizingMask;
        // A subview with no mask keeps its frame exactly.
        if (mask == AutoresizingMask::none)
            continue;
        // setFrame on the subview starts its own sizeChanged, so the resize carries down the tree,
        // at once or when the pass reaches that subview.
        sub->setFrame(autoresized(sub->frame(), mask, dw, dh));
    }
}

// Notifies each view before its subviews, depth first, in both phases; a copy of the list keeps
// the walk valid if a callback edits it.
static void notifyWindowMove(View& view, const std::shared_ptr<Window>& newWindow, bool after) {
    if (after)
        view.didMoveToWindow();
    else
        view.willMoveToWindow(newWindow);
    auto subviews = view.subviews();
    for (const auto& sub : subviews)
        notifyWindowMove(*sub, newWindow, after);
}

// Called twice for each change of the hierarchy, with after false before the edit and true after
// it; a change that keeps the window sends nothing.
void View::moveToWindow(const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow,
                        bool after) {
    if (oldWindow == newWindow)
        return;
    if (!after && oldWindow) {
        // No layout pass of the old window will reach the subtree any more.
        applyPendingResizes();
        // A first responder that leaves its window gives up the status.
        auto first = oldWindow->firstResponder();
        if (auto firstView = std::dynamic_pointer_cast<View>(first);
            firstView && firstView->isDescendant(*this))
            firstView->resignFirstResponder();
    }
    notifyWindowMove(*this, newWindow, after);
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, m_subviews.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t at) {
    // Refuses null, the view itself and any ancestor of this view, which would make a cycle.
    if (!view || view.get() == this || isDescendant(*view))
        return;
    // self and keep hold strong references through the whole move, so the view survives being
    // erased from its old superview's list.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    auto keep = view;
    // Both windows are read before anything changes, since the moved view's window follows its
    // superview.
    auto oldWindow = keep->window();
    auto newWindow = window();
    // Same superview: no notifications, since window and superview stay. The index drops by one
    // when the view came from before it: moving index 1 to 3 in [A,B,C,D] erases B, giving
    // [A,C,D], and inserts at 2, giving [A,C,B,D].
    if (keep->superview().get() == this) {
        // Moving within the same superview: only the order changes.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), keep);
        std::size_t index = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        if (at > index)
            --at;
        at = std::min(at, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + long(at), keep);
        return;
    }
    // Order of the callbacks: window will-move on the subtree, willMoveToSuperview, the old
    // parent's willRemoveSubview, the list edits, didMoveToSuperview, this view's didAddSubview,
    // then window did-move.
    keep->moveToWindow(oldWindow, newWindow, false);
    keep->willMoveToSuperview(self);
    if (auto old = keep->superview()) {
        old->willRemoveSubview(keep);
        auto& list = old->m_subviews;
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    }
    // An index past the end appends.
    at = std::min(at, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(at), keep);
    keep->m_superview = self;
    keep->didMoveToSuperview();
    didAddSubview(keep);
    keep->moveToWindow(oldWindow, newWindow, true);
    // The added view is marked so that the next pass lays it out in its new place.
    keep->setNeedsLayout();
}

void View::insertSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), belowSubview);
    // A sibling that isn't among the subviews puts the view at the end, the front that hit testing
    // tries first.
    insertSubview(view, it == m_subviews.end() ? m_subviews.size() : std::size_t(it - m_subviews.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), aboveSubview);
    // Inserts one past the sibling; a sibling that isn't found appends.
    insertSubview(view,
                  it == m_subviews.end() ? m_subviews.size() : std::size_t(it - m_subviews.begin()) + 1);
}

// Only reorders, with no notifications: the last subview is the front one, tried first by hitTest.
// A view that isn't a subview is ignored.
void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
}

// The same callback order as a move in insertSubview, with null as the new window and superview;
// self keeps the view alive once the parent drops it.
void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent)
        return;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    auto oldWindow = window();
    moveToWindow(oldWindow, nullptr, false);
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(self);
    auto& list = parent->m_subviews;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    m_superview.reset();
    didMoveToSuperview();
    moveToWindow(oldWindow, nullptr, true);
}

// A view counts as its own descendant; the walk climbs by weak pointers and stops at a parent
// already gone.
bool View::isDescendant(const View& of) const {
    for (const View* v = this; v;) {
        if (v == &of)
            return true;
        auto parent = v->m_superview.lock();
        v = parent.get();
    }
    return false;
}

// Climbs to the root and asks it; a plain View at the root has no superview and answers null.
std::shared_ptr<Window> View::window() const {
    auto parent = superview();
    return parent ? parent->window() : nullptr;
}

// Depth first, this view before its subviews in list order; the first match wins, so with the
// default tag 0 a search for 0 returns this view.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (m_tag == tag)
        return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& sub : m_subviews)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

// One layout pass of every window per turn of the main loop, however many views asked.
static bool s_layoutScheduled = false;

// Marks only this view; the posted pass walks every window's tree and finds marked views wherever
// they are. Off the main thread nothing is posted, so the mark waits for a later pass.
void View::setNeedsLayout() {
    m_needsLayout = true;
    if (s_layoutScheduled || !fnd::RunLoop::isMainThread())
        return;
    s_layoutScheduled = true;
    fnd::RunLoop::main()->post([] {
        // The flag is cleared before the pass, so setNeedsLayout called during layout posts a new
        // pass for the next turn.
        s_layoutScheduled = false;
        for (const auto& w : Application::shared()->windows())
            w->layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    // A view needs layout when it or a descendant asked; the pass walks the subtree.
    layoutPass();
}

// keep holds the view alive while layoutSubviews runs. Pending resizes apply first, so
// layoutSubviews sees its subviews already autoresized and can override their frames. The view
// controller's hooks bracket layoutSubviews only when this view itself was marked.
void View::layoutPass() {
    auto keep = shared_from_this();
    applyPendingResize();
    if (m_needsLayout) {
        m_needsLayout = false;
        auto vc = m_viewController.lock();
        if (vc)
            vc->viewWillLayoutSubviews();
        layoutSubviews();
        if (vc)
            vc->viewDidLayoutSubviews();
    }
    // A copy, so that layout which adds or removes subviews doesn't break the walk.
    auto subviews = m_subviews;
    for (const auto& sub : subviews)
        sub->layoutPass();
}

// The base view ignores the offered size and reports its own, so sizeToFit leaves a plain view as
// it is.
Size View::sizeThatFits(Size size) const {
    (void)size;
    return bounds().size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size);
    Rect f = frame();
    f.size = s;
    setFrame(f);
}

// Moves a point from the view's coordinates to the root's: each level subtracts its bounds origin
// and adds its frame origin in its parent, while the root only subtracts its bounds origin. Point
// (5,5) in a view with frame origin (10,20) and bounds origin (0,0), under a root with bounds
// origin (0,0), gives (15,25).
static Point toRoot(const View* view, Point p) {
    for (const View* v = view; v;) {
        auto parent = v->superview();
        p.x -= v->bounds().origin.x;
        p.y -= v->bounds().origin.y;
        if (!parent)
            break;
        p.x += v->frame().origin.x;
        p.y += v->frame().origin.y;
        v = parent.get();
    }
    return p;
}

// Every step of toRoot is a translation, so the inverse subtracts where the view's point (0,0)
// lands in the root.
static Point fromRoot(const View* view, Point p) {
    Point zero = toRoot(view, {0, 0});
    return {p.x - zero.x, p.y - zero.y};
}

// With no target the result stays in root coordinates; the two views need a common root for it to
// mean anything.
Point View::convert(Point point, const View* to) const {
    Point root = toRoot(this, point);
    return to ? fromRoot(to, root) : root;
}

Point View::convertFrom(Point point, const View* from) const {
    // A null source means the point is already in root coordinates.
    Point root = from ? toRoot(from, point) : point;
    return fromRoot(this, root);
}

Rect View::convert(const Rect& rect, const View* to) const {
    // Only the origin is converted; the size passes through, since the conversions are pure
    // translations.
    return {convert(rect.origin, to), rect.size};
}

bool View::pointInside(Point point, const Event* event) const {
    (void)event;
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    // presentationOpacity is read, so a view fading out is skipped once it shows below 0.01,
    // whatever its target opacity.
    if (isHidden() || !m_userInteractionEnabled || m_layer->presentationOpacity() < 0.01f)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    // Subviews from last (front) to first, each given the point in its own coordinates; a subview
    // outside this view's bounds can never be hit, since the point must first be inside this view.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const auto& sub = *it;
        Point local = sub->convertFrom(point, this);
        if (auto hit = sub->hitTest(local, event))
            return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

// A recognizer belongs to one view at a time: it is taken off its previous view first, so adding
// it again to the same view moves it to the end instead of listing it twice.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer)
        return;
    if (auto old = recognizer->view())
        old->removeGestureRecognizer(recognizer);
    m_gestureRecognizers.push_back(recognizer);
    recognizer->m_view = std::static_pointer_cast<View>(shared_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    (*it)->m_view.reset();
    m_gestureRecognizers.erase(it);
}

// The view controller of a root view comes before the superview in the responder chain.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto vc = m_viewController.lock())
        return vc;
    return superview();
}

// easeInOut, and any value not listed, maps to easeInEaseOut.
static TimingFunction timingFor(AnimationCurve curve) {
    switch (curve) {
    case AnimationCurve::easeIn:
        return TimingFunction::named(TimingFunction::Name::easeIn);
    case AnimationCurve::easeOut:
        return TimingFunction::named(TimingFunction::Name::easeOut);
    case AnimationCurve::linear:
        return TimingFunction::named(TimingFunction::Name::linear);
    case AnimationCurve::easeInOut:
        break;
    }
    return TimingFunction::named(TimingFunction::Name::easeInEaseOut);
}

// One global switch, read by appliedAtOnce: when it is off, every block animation applies at once
// and completes on the next turn.
static bool s_animationsEnabled = true;

// With animations off, or no duration, the changes apply at once and the completion follows on the
// next turn of the main loop, as after a finished animation.
static bool appliedAtOnce(double duration, const std::function<void()>& animations,
                          const std::function<void(bool)>& completion) {
    if (s_animationsEnabled && duration > 0)
        return false;
    // The changes still run, but inside performWithoutAnimation.
    if (animations)
        View::performWithoutAnimation(animations);
    if (completion)
        fnd::RunLoop::main()->post([completion] { completion(true); });
    return true;
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    animate(duration, 0, {}, animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    if (appliedAtOnce(duration, animations, completion))
        return;
    // The transaction exists while animations runs, which is how sizeChanged, through
    // AnimationTransaction::current(), knows it is inside a block.
    AnimationTransaction transaction(duration, delay, timingFor(options.curve), false,
                                     CalculationMode::linear, std::move(completion));
    if (animations)
        animations();
    transaction.commit();
}

void View::animateKeyframes(double duration, double delay, KeyframeAnimationOptions options,
                            const std::function<void()>& animations, std::function<void(bool)> completion) {
    if (appliedAtOnce(duration, animations, completion))
        return;
    // Keyframe transactions always use linear timing; the calculation mode from the options goes
    // in instead of a curve.
    AnimationTransaction transaction(duration, delay, TimingFunction::named(TimingFunction::Name::linear),
                                     true, options.calculationMode, std::move(completion));
    if (animations)
        animations();
    transaction.commit();
}

void View::addKeyframe(double relativeStartTime, double relativeDuration,
                       const std::function<void()>& animations) {
    // Narrows the open keyframe transaction to the segment while the block runs, then widens it
    // back to the whole span from 0 to 1: start 0.5 and duration 0.25 of a 2-second animation
    // cover 1.0 s to 1.5 s. Outside a keyframe transaction the block simply runs.
    auto* transaction = AnimationTransaction::current();
    if (transaction && transaction->isKeyframes())
        transaction->setSegment(relativeStartTime, relativeDuration);
    if (animations)
        animations();
    if (transaction && transaction->isKeyframes())
        transaction->setSegment(0, 1);
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    AnimationTransaction::setDisabled(true);
    if (actions)
        actions();
    AnimationTransaction::setDisabled(false);
}

bool View::areAnimationsEnabled() {
    return s_animationsEnabled;
}
void View::setAnimationsEnabled(bool enabled) {
    s_animationsEnabled = enabled;
}

} // namespace ui
