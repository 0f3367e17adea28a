/*
 * Runs a screen controller's life: it loads the view lazily, sends appearance callbacks down to
 * child controllers, manages containment, and presents and dismisses controllers over a window.
 * present walks up to the top of the containment and records the presented/presenting pair. It
 * then starts both appearance transitions and adds the view to the window, finishing at once or
 * when an animation ends. finishPresentation closes the transitions and, for full-screen
 * presentations, takes the presenter's view out of the window. dismissPresented reverses this for
 * the whole chain above the target and restores the presenter's view before animating.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/FatalError.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace ui {

std::shared_ptr<ViewController> ViewController::create() {
    return std::shared_ptr<ViewController>(new ViewController);
}

ViewController::~ViewController() = default;

// Loads once. loadView may set m_view itself or through a storyboard, and when it leaves none a
// main-screen-sized view is made. The back-link is set again here because setView skips it while
// no shared_ptr owns this controller. This call needs shared ownership, since it calls
// shared_from_this unconditionally.
std::shared_ptr<View> ViewController::view() {
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(View::create(Screen::main()->bounds()));
        m_view->m_viewController = std::static_pointer_cast<ViewController>(shared_from_this());
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view loses its back-link only when a different view replaces it, so setting the same
    // view again keeps the link.
    if (m_view && m_view != view)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    // A controller not yet owned by a shared_ptr cannot use shared_from_this; in that case view()
    // sets the link later.
    if (m_view && !weak_from_this().expired())
        m_view->m_viewController = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::loadView() {
    // A controller with a scene index (default -1) and a storyboard lets the storyboard build the
    // view; if that sets none, view() falls back to an empty one.
    if (m_storyboard && m_sceneIndex >= 0) {
        m_storyboard->loadSceneView(*this);
        return;
    }
    auto v = View::create(Screen::main()->bounds());
    v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    setView(v);
}

void ViewController::viewWillTransition(Size toSize,
                                        const std::shared_ptr<TransitionCoordinator>& coordinator) {
    // Iterates over a copy, so a child that leaves this controller during the call does not
    // invalidate the loop.
    auto children = m_children;
    for (const auto& child : children)
        child->viewWillTransition(toSize, coordinator);
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    return m_children;
}

// A second appear request while appearing or appeared is ignored, so a container and a window both
// calling this give one viewWillAppear. The view is loaded before viewWillAppear; disappearing
// never loads it.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (m_appearance == AppearanceState::appearing || m_appearance == AppearanceState::appeared)
            return;
        loadViewIfNeeded();
        m_appearance = AppearanceState::appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::disappearing || m_appearance == AppearanceState::disappeared)
            return;
        m_appearance = AppearanceState::disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    // Children begin after this controller's will-callback, so parents are told first.
    for (const auto& child : childrenForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

// Closes whichever transition is open, using the animated flag saved at its start; with none open,
// children are not touched either.
void ViewController::endAppearanceTransition() {
    if (m_appearance == AppearanceState::appearing) {
        m_appearance = AppearanceState::appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == AppearanceState::disappearing) {
        m_appearance = AppearanceState::disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (const auto& child : childrenForAppearance())
        child->endAppearanceTransition();
}

// Pushes the title to the navigation item as well, creating the item if needed, so the two stay in
// step.
void ViewController::setTitle(std::optional<std::string> title) {
    m_title = std::move(title);
    navigationItem()->setTitle(m_title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    // Created lazily with the current title; later titles reach it through setTitle.
    if (!m_navigationItem) {
        m_navigationItem = NavigationItem::create();
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem;
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    // Null, self, and a child already here are ignored. A child of another parent is removed from
    // it first, which calls its didMoveToParent(nullptr). Only willMoveToParent is called here.
    if (!child || child.get() == this)
        return;
    if (child->parent().get() == this)
        return;
    child->removeFromParent();
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    child->willMoveToParent(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void ViewController::removeFromParent() {
    auto p = parent();
    if (!p)
        return;
    // The strong reference keeps this controller alive while it is erased from the parent's list;
    // std::remove erases every matching entry.
    auto keep = std::static_pointer_cast<ViewController>(shared_from_this());
    auto& list = p->m_children;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    m_parent.reset();
    didMoveToParent(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent(); p; p = p->parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p))
            return nav;
    return nullptr;
}

bool ViewController::hidesPresenterWhenPresented() const {
    // Only fullScreen hides the presenter; automatic and the other styles leave its view in the
    // window.
    return m_modalPresentationStyle == ModalPresentationStyle::fullScreen;
}

static void logPlatform(const std::string& line) {
    std::fprintf(stderr, "[ui] %s\n", line.c_str());
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    if (!controller)
        return;
    // A child presents through the controller at the top of its containment (the presentation
    // context), so that the chain of presented controllers starts at the window's root.
    if (auto p = parent()) {
        while (p->parent())
            p = p->parent();
        p->present(controller, animated, std::move(completion));
        return;
    }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    // A presenter holds at most one presented controller; a second present is refused.
    if (m_presented) {
        logPlatform("Attempt to present " + controller->className() + " on " + className() +
                    " which is already presenting " + m_presented->className());
        return;
    }
    // A controller that is already presented, contained as a child, or this very controller is
    // refused.
    if (controller->presentingViewController() || controller->parent() || controller == self) {
        logPlatform("Application tried to present " + controller->className() + " which is already shown");
        return;
    }
    // The window comes from this controller's view, so an unloaded view or one in no window
    // refuses the presentation.
    auto window = responderWindow();
    if (!window) {
        logPlatform("Attempt to present " + controller->className() + " on " + className() +
                    " whose view is not in the window hierarchy");
        return;
    }
    // The links are set before the presented view loads, so its viewDidLoad and viewWillAppear
    // already see presentingViewController.
    m_presented = controller;
    controller->m_presenting = self;
    controller->m_beingPresented = true;
    auto v = controller->view();
    v->setFrame(window->bounds());
    v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    // Order: the presented controller's viewWillAppear, then for full-screen styles the
    // presenter's viewWillDisappear, then the view enters the window.
    bool hides = controller->hidesPresenterWhenPresented();
    controller->beginAppearanceTransition(true, animated);
    if (hides)
        beginAppearanceTransition(false, animated);
    window->addSubview(v);
    if (!animated) {
        finishPresentation(controller, false, std::move(completion));
        return;
    }
    // The presented view rises in from the bottom edge; alerts fade in.
    std::weak_ptr<ViewController> weakSelf = self;
    // Through weakSelf the animation does not keep the presenter alive; if the presenter is gone,
    // finishPresentation is skipped.
    auto finish = [weakSelf, controller, completion](bool) {
        if (auto s = weakSelf.lock())
            s->finishPresentation(controller, true, completion);
    };
    if (controller->presentsBySliding()) {
        // For example, with a final frame of (0,0,390,844) the view starts at (0,844), one full
        // height lower, and animates up into place.
        Rect final = v->frame();
        View::performWithoutAnimation([&] { v->setFrame(final.offsetBy(0, final.height())); });
        View::animate(
            controller->presentationDuration(), [&] { v->setFrame(final); }, finish);
    } else {
        View::performWithoutAnimation([&] { v->setAlpha(0); });
        View::animate(
            controller->presentationDuration(), [&] { v->setAlpha(1); }, finish);
    }
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool animated,
                                        std::function<void()> completion) {
    (void)animated;
    // Skips a finish for a controller no longer presented here, such as one dismissed before its
    // animation ended.
    if (m_presented != presented)
        return;
    presented->m_beingPresented = false;
    presented->endAppearanceTransition();
    // The presenter gets viewDidDisappear, then its view leaves the window, recording where it
    // goes back.
    if (presented->hidesPresenterWhenPresented()) {
        endAppearanceTransition();
        takeViewOutOfWindow();
    }
    if (completion)
        completion();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // A presenter dismisses what it presents; a presented controller asks its presenter; otherwise
    // nothing happens.
    if (m_presented) {
        dismissPresented(animated, std::move(completion));
        return;
    }
    if (auto presenter = presentingViewController())
        presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto target = m_presented;
    // A dismissal already under way is not started again.
    if (!target || target->m_beingDismissed)
        return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    // Everything above the dismissed controller goes with it.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Example: A presents B and B presents C; dismissing from A collects [B, C], and the reversed
    // loop gives C its viewWillDisappear before B.
    for (auto p = target; p; p = p->presentedViewController())
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->m_beingDismissed = true;
        (*it)->beginAppearanceTransition(false, animated);
    }
    bool hides = target->hidesPresenterWhenPresented();
    if (hides) {
        // The view returns before viewWillAppear, so the callback sees it in the window again.
        putViewBack();
        beginAppearanceTransition(true, animated);
    }
    // The controllers above the dismissed one go with it and come back to no window.
    for (const auto& c : chain)
        c->m_covered.reset();
    // Captures self strongly so the presenter outlives the animation. Teardown runs from the top
    // down: each view leaves its superview, both presentation links clear, then viewDidDisappear
    // runs, and the presenter's viewDidAppear comes last.
    auto finish = [self, target, chain, hides, completion](bool) {
        if (self->m_presented != target)
            return;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            if (auto v = c->viewIfLoaded())
                v->removeFromSuperview();
            if (auto p = c->presentingViewController())
                p->m_presented.reset();
            c->m_presenting.reset();
            c->m_beingDismissed = false;
            c->endAppearanceTransition();
        }
        if (hides)
            self->endAppearanceTransition();
        if (completion)
            completion();
    };
    auto v = target->viewIfLoaded();
    // Without animation, or with no loaded view, the finish runs before this call returns.
    if (!animated || !v) {
        finish(true);
        return;
    }
    if (target->presentsBySliding()) {
        Rect f = v->frame();
        View::animate(
            target->presentationDuration(), [&] { v->setFrame(f.offsetBy(0, f.height())); }, finish);
    } else {
        View::animate(
            target->presentationDuration(), [&] { v->setAlpha(0); }, finish);
    }
}

void ViewController::takeViewOutOfWindow() {
    // Does nothing for an unloaded view, one without a superview, or one outside a window.
    // Otherwise it records the superview weakly and the view's position among its siblings.
    auto v = viewIfLoaded();
    auto parent = v ? v->superview() : nullptr;
    if (!parent || !v->window())
        return;
    const auto& siblings = parent->subviews();
    // Example: a view that is third of four subviews gets index 2.
    auto index = std::size_t(std::find(siblings.begin(), siblings.end(), v) - siblings.begin());
    m_covered = Covered{parent, index};
    v->removeFromSuperview();
}

void ViewController::putViewBack() {
    if (!m_covered)
        return;
    // The record is cleared first, so it is used once even when the view cannot go back.
    const Covered covered = std::move(*m_covered);
    m_covered.reset();
    auto v = viewIfLoaded();
    auto parent = covered.superview.lock();
    // Skips when the view is gone, the old superview was destroyed, or the view already has a
    // superview.
    if (!v || !parent || v->superview())
        return;
    // The screen may have turned meanwhile.
    if (std::dynamic_pointer_cast<Window>(parent))
        v->setFrame(parent->bounds());
    parent->insertSubview(v, covered.index);
}

void ViewController::performSegue(const std::string& identifier, const std::shared_ptr<Object>& sender) {
    // Without a storyboard the program ends; otherwise the storyboard resolves the identifier.
    if (!m_storyboard)
        fnd::fatalError("Receiver (" + className() + ") has no segue with identifier '" + identifier + "'");
    m_storyboard->performSegue(*this, identifier, sender);
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // Chain: the view's superview, else the parent controller, else the presenting controller,
    // else null.
    if (m_view) {
        if (auto s = m_view->superview())
            return s;
    }
    if (auto p = parent())
        return p;
    return presentingViewController();
}

std::shared_ptr<Window> ViewController::responderWindow() const {
    return m_view ? m_view->window() : nullptr;
}

} // namespace ui
