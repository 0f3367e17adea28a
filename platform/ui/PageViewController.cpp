/*
 * Implements a pager that keeps its current pages as child controllers whose views sit in a scroll
 * view inside a custom root view. Page dots are added below the scroll view once the data source
 * reports a count. Pages change either through setViewControllers or through a two-step swipe.
 * beginSwipe asks the data source for the neighbour of the first page and stores it as pending.
 * finishSwipe then shows that page or drops it, and reports to the delegate. A drag on the scroll
 * view drives the same two steps. Layout runs from the root view's layoutSubviews hook.
 */
#include "platform/ui/PageViewController.h"

#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The page view controller's root view: it lays the scroll view and the page dots out before the
// controller's own layout step runs.
class PageContainerView : public View {
public:
    static std::shared_ptr<PageContainerView> create(Rect frame) {
        return std::shared_ptr<PageContainerView>(new PageContainerView(frame));
    }
    std::function<void()> onLayout;
    // The controller supplies the layout through onLayout. With no hook set, this view lays
    // nothing out.
    void layoutSubviews() override {
        if (onLayout)
            onLayout();
    }

private:
    explicit PageContainerView(Rect frame) : View(frame) {}
};

// The pager's scroll view: a horizontal drag turns the page.
class PagerScrollView : public ScrollView {
public:
    static std::shared_ptr<PagerScrollView> create(Rect frame, std::weak_ptr<PageViewController> pager) {
        auto v = std::shared_ptr<PagerScrollView>(new PagerScrollView(frame));
        v->m_pager = std::move(pager);
        return v;
    }
    // Every touch sequence starts with no direction and no swipe. The start point is the origin
    // for every later offset.
    void touchesBegan(const Touches& touches, const Event&) override {
        m_start = touches.front()->location(this);
        m_swiping = false;
        m_direction.reset();
    }
    void touchesMoved(const Touches& touches, const Event&) override {
        auto pager = m_pager.lock();
        if (!pager || touches.empty())
            return;
        double dx = touches.front()->location(this).x - m_start.x;
        // The direction is fixed once, on the first move of at least 10 points horizontally. A
        // drag to the left (for example dx = -12) means forward, and a drag to the right means
        // reverse. Later moves never change it.
        if (!m_direction && std::abs(dx) >= 10) {
            m_direction = dx < 0 ? PageViewControllerNavigationDirection::forward
                                 : PageViewControllerNavigationDirection::reverse;
            // m_swiping stays false when the pager refuses: no data source, no pages, no neighbour
            // that way, or a swipe already pending. The lift then reports nothing.
            m_swiping = pager->beginSwipe(*m_direction);
        }
    }
    void touchesEnded(const Touches& touches, const Event&) override {
        auto pager = m_pager.lock();
        if (!pager || !m_swiping || touches.empty())
            return;
        m_swiping = false;
        double dx = touches.front()->location(this).x - m_start.x;
        // The swipe completes only if the finger ends on the side it first moved to and more than
        // half the width away. In a 320-point view, forward needs dx below -160. A drag that
        // crossed back past the start cancels.
        bool sameWay = (*m_direction == PageViewControllerNavigationDirection::forward) == (dx < 0);
        pager->finishSwipe(sameWay && std::abs(dx) > bounds().width() / 2);
    }
    void touchesCancelled(const Touches&, const Event&) override {
        // A cancelled touch gives the pending page back, so the delegate still hears
        // didFinishAnimating with transitionCompleted false.
        if (auto pager = m_pager.lock(); pager && m_swiping)
            pager->finishSwipe(false);
        m_swiping = false;
    }

private:
    explicit PagerScrollView(Rect frame) : ScrollView(frame) {}
    std::weak_ptr<PageViewController> m_pager;
    Point m_start;
    bool m_swiping = false;
    std::optional<PageViewControllerNavigationDirection> m_direction;
};

} // namespace

std::shared_ptr<PageViewController>
PageViewController::create(PageViewControllerTransitionStyle style,
                           PageViewControllerNavigationOrientation orientation) {
    auto p = std::shared_ptr<PageViewController>(new PageViewController);
    p->m_style = style;
    p->m_orientation = orientation;
    return p;
}

void PageViewController::loadView() {
    // The root fills the main screen and resizes with its superview. The scroll view only starts
    // at the root's size; layoutPages sets its real frame later.
    auto root = PageContainerView::create(Screen::main()->bounds());
    root->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    m_scrollView = PagerScrollView::create(root->bounds(),
                                           std::static_pointer_cast<PageViewController>(shared_from_this()));
    m_scrollView->setPagingEnabled(true);
    root->addSubview(m_scrollView);
    std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(shared_from_this());
    // The hook also captures weakly: the root is the controller's own view.
    root->onLayout = [weak] {
        if (auto self = weak.lock())
            self->layoutPages();
    };
    setView(root);
}

void PageViewController::layoutPages() {
    // The dots are created or refreshed first, so a page control added in this pass gets its frame
    // in the same pass.
    updatePageControl();
    auto root = viewIfLoaded();
    if (!root)
        return;
    Rect b = root->bounds();
    // The dots take a fixed strip of pageControlHeight (37) at the bottom; without dots, the
    // scroll view takes the full height. A 600-point-high root gives a 563-point scroll view, with
    // the dots at y 563.
    double bottom = m_pageControl ? pageControlHeight : 0;
    m_scrollView->setFrame({0, 0, b.width(), b.height() - bottom});
    if (m_pageControl)
        m_pageControl->setFrame({0, b.height() - pageControlHeight, b.width(), pageControlHeight});
    for (const auto& page : m_pages)
        if (auto v = page->viewIfLoaded())
            v->setFrame(m_scrollView->bounds());
}

void PageViewController::updatePageControl() {
    auto ds = dataSource();
    auto count = ds ? ds->presentationCount(*this) : std::nullopt;
    // Nothing happens without a count or before the view loads. Dots added once are not removed
    // here, even if the count later goes away.
    if (!count || !isViewLoaded())
        return;
    if (!m_pageControl) {
        m_pageControl = PageControl::create({});
        view()->addSubview(m_pageControl);
    }
    m_pageControl->setNumberOfPages(*count);
    m_pageControl->setCurrentPage(ds->presentationIndex(*this));
}

void PageViewController::show(const std::vector<std::shared_ptr<ViewController>>& pages) {
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    // Appearance callbacks go out only while the pager is appearing or on screen. Off screen,
    // children are just added or removed.
    bool onScreen =
        appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
    // Pages are compared by pointer. A page in both lists is neither leaving nor arriving, so it
    // gets no callbacks and is not reparented.
    auto old = m_pages;
    std::vector<std::shared_ptr<ViewController>> leaving, arriving;
    for (const auto& p : old)
        if (std::find(pages.begin(), pages.end(), p) == pages.end())
            leaving.push_back(p);
    for (const auto& p : pages)
        if (std::find(old.begin(), old.end(), p) == old.end())
            arriving.push_back(p);
    loadViewIfNeeded();
    // Every begin call comes before any view moves, and every end call after m_pages changes. Each
    // page thus sees will and did around the swap, always unanimated.
    if (onScreen) {
        for (const auto& p : leaving)
            p->beginAppearanceTransition(false, false);
        for (const auto& p : arriving)
            p->beginAppearanceTransition(true, false);
    }
    for (const auto& p : leaving) {
        if (auto v = p->viewIfLoaded())
            v->removeFromSuperview();
        // The page leaves its parent only after its view leaves the hierarchy.
        p->removeFromParent();
    }
    for (const auto& p : arriving) {
        // Containment order: addChild, then the view joins the scroll view, then didMoveToParent
        // with the pager.
        addChild(p);
        auto v = p->view();
        v->setFrame(m_scrollView->bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        m_scrollView->addSubview(v);
        p->didMoveToParent(self);
    }
    m_pages = pages;
    if (onScreen) {
        for (const auto& p : leaving)
            p->endAppearanceTransition();
        for (const auto& p : arriving)
            p->endAppearanceTransition();
    }
    updatePageControl();
    // Frames for the dots and every page are set later, by the root's layoutSubviews.
    view()->setNeedsLayout();
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    (void)direction;
    // The direction does not affect which pages are shown. It is used only for the animated slide
    // below.
    show(controllers);
    if (!completion)
        return;
    if (!animated) {
        // Without animation, the completion runs at once, before this returns, with true.
        completion(true);
        return;
    }
    // The page scrolls in; the completion runs when it is in place.
    auto page = controllers.empty() ? nullptr : controllers.front()->viewIfLoaded();
    // With nothing to animate (an empty list or an unloaded view), the completion still arrives
    // with true, but later, on the main run loop.
    if (!page) {
        fnd::RunLoop::main()->post([completion] { completion(true); });
        return;
    }
    Rect f = page->frame();
    // The page starts one width to the side: +width going forward, -width in reverse. A 320-wide
    // page moving forward starts 320 points to the right.
    double w = f.width() * (direction == PageViewControllerNavigationDirection::forward ? 1 : -1);
    // The offset is applied without animation, so only the 0.3-second slide back to f animates.
    // The completion is handed to that animation.
    View::performWithoutAnimation([&] { page->setFrame(f.offsetBy(w, 0)); });
    View::animate(
        0.3, [&] { page->setFrame(f); }, completion);
}

bool PageViewController::swipe(PageViewControllerNavigationDirection direction, bool complete) {
    // Both steps run back to back, so the delegate hears willTransitionTo and didFinishAnimating
    // within this one call.
    if (!beginSwipe(direction))
        return false;
    finishSwipe(complete);
    return true;
}

bool PageViewController::beginSwipe(PageViewControllerNavigationDirection direction) {
    auto ds = dataSource();
    // Only one swipe may be pending. Another begin fails until finishSwipe clears m_pending.
    if (!ds || m_pages.empty() || m_pending)
        return false;
    // The neighbour is looked up from the first page only.
    auto current = m_pages.front();
    auto pending = direction == PageViewControllerNavigationDirection::forward
                       ? ds->viewControllerAfter(*this, current)
                       : ds->viewControllerBefore(*this, current);
    if (!pending)
        return false;
    m_pending = pending;
    if (auto d = delegate())
        d->willTransitionTo(*this, {pending});
    return true;
}

void PageViewController::finishSwipe(bool complete) {
    auto pending = std::move(m_pending);
    // m_pending is cleared before show and the delegate run. A delegate that starts a new swipe
    // from its callback therefore finds none pending.
    m_pending.reset();
    if (!pending)
        return;
    auto previous = m_pages;
    // Cancelling leaves the pages as they were. Either way the delegate gets finished = true and
    // the pages from before, and transitionCompleted tells which case it was.
    if (complete)
        show({pending});
    if (auto d = delegate())
        d->didFinishAnimating(*this, true, previous, complete);
}

} // namespace ui
