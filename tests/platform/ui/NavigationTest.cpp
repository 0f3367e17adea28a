/*
 * Drives a NavigationController through several flows: pushes and pops, a delegate-supplied
 * animator, the interactive edge-swipe pop, the bar's back button, and modal presentation from a
 * screen in its stack. The tests check the stack contents and the order of appearance callbacks.
 * RecordingController appends named events to a shared Log. Each test clears the log after setup,
 * so it compares only the calls caused by the step under test. Time moves only through advance, so
 * a test can inspect a transition midway before letting it finish.
 */
#include "UiTest.h"

#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"

#include <gtest/gtest.h>

using namespace ui;
using uitest::RecordingController;
using Log = std::vector<std::string>;

namespace {

class NavigationTest : public uitest::UiTest {};

// Fades the destination in over 0.7 s, as the start screen's animator does with keyframes.
class FadeAnimator : public ViewControllerAnimatedTransitioning {
public:
    // The duration the controller asks for, kept equal to the 0.7 s given to the keyframe
    // animation below.
    double transitionDuration(const std::shared_ptr<ViewControllerContextTransitioning>&) const override {
        return 0.7;
    }
    // One keyframe starts at 0.6 of the 0.7 s (0.42 s) and runs for 0.4 of it (0.28 s), swapping
    // the two views' opacities. The completion then restores the source and reports whether the
    // transition finished.
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override {
        auto container = context->containerView();
        auto from = context->view(TransitionContextKey::from);
        auto to = context->view(TransitionContextKey::to);
        // Puts the destination below the source, so it stays hidden behind it until the fade.
        container->insertSubview(to, from);
        to->layer()->setOpacity(0);
        View::animateKeyframes(
            0.7, 0, {CalculationMode::cubic},
            [&] {
                View::addKeyframe(0.6, 0.4, [&] {
                    from->layer()->setOpacity(0);
                    to->layer()->setOpacity(1);
                });
            },
            [context, from](bool) {
                // Restores full opacity on the source, so its view is opaque if it is shown again
                // later.
                from->layer()->setOpacity(1);
                // The negation of transitionWasCancelled tells the controller whether the new
                // screen stays.
                context->completeTransition(!context->transitionWasCancelled());
            });
    }
};

// Records each operation it is asked about and each controller reported as shown. It returns
// whatever animator the test stored in it.
class Delegate : public NavigationControllerDelegate {
public:
    std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerFor(NavigationController&, NavigationControllerOperation operation,
                           const std::shared_ptr<ViewController>&,
                           const std::shared_ptr<ViewController>&) override {
        operations.push_back(operation);
        return animator;
    }
    void didShow(NavigationController&, const std::shared_ptr<ViewController>& vc, bool) override {
        shown.push_back(vc);
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    std::vector<NavigationControllerOperation> operations;
    std::vector<std::shared_ptr<ViewController>> shown;
};

} // namespace

TEST_F(NavigationTest, PushAndPopChangeTheStackAtOnceAndAppearAfterTheSlide) {
    Log log;
    auto first = RecordingController::create("first", &log);
    auto nav = NavigationController::create(first);
    showWindow(nav);
    // Drops the calls made by the first showing, so the log holds only the push's.
    log.clear();
    auto second = RecordingController::create("second", &log);
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(second->navigationController(), nav);
    // The stack and parent change at once. The will-calls fire immediately, and the did-calls only
    // after the slide.
    EXPECT_EQ(log, (Log{"second.viewDidLoad", "first.viewWillDisappear", "second.viewWillAppear"}));
    advance(NavigationController::standardTransitionDuration);
    EXPECT_EQ(log, (Log{"second.viewDidLoad", "first.viewWillDisappear", "second.viewWillAppear",
                        "first.viewDidDisappear", "second.viewDidAppear"}));
    // Once the slide ends, the old screen's view is taken out of the hierarchy.
    EXPECT_EQ(first->view()->superview(), nullptr);
    log.clear();
    EXPECT_EQ(nav->popViewController(true), second);
    advance(NavigationController::standardTransitionDuration);
    EXPECT_EQ(log, (Log{"second.viewWillDisappear", "first.viewWillAppear", "second.viewDidDisappear",
                        "first.viewDidAppear"}));
    // After the pop the removed controller no longer has a parent.
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(nav->popViewController(true), nullptr); // the root stays
}

// The second push waits for the first. Right after both calls, the stack holds the root and a (2).
// After a second of advance, b joins, making 3 with b on top.
TEST_F(NavigationTest, PushDuringATransitionWaitsForIt) {
    auto nav = NavigationController::create(ViewController::create());
    showWindow(nav);
    auto a = ViewController::create(), b = ViewController::create();
    nav->pushViewController(a, true);
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(NavigationTest, DelegateAnimatorRunsTheTransitionOnTheClock) {
    auto first = ViewController::create();
    auto nav = NavigationController::create(first);
    auto delegate = std::make_shared<Delegate>();
    delegate->animator = std::make_shared<FadeAnimator>();
    nav->setDelegate(delegate);
    showWindow(nav);
    auto second = ViewController::create();
    nav->pushViewController(second, true);
    // The delegate was asked once, for the push.
    EXPECT_EQ(delegate->operations,
              (std::vector<NavigationControllerOperation>{NavigationControllerOperation::push}));
    // The new screen lies below the old one, transparent, until the last keyframe starts at 0.42 s.
    auto container = first->view()->superview();
    ASSERT_TRUE(container);
    // Right after the push, the new view is the first subview of the container, that is, below the
    // old one.
    EXPECT_EQ(container->subviews().front(), second->view());
    // At 0.42 s the keyframe is just starting, so the shown opacity is still 0.
    advance(0.42);
    EXPECT_FLOAT_EQ(second->view()->layer()->presentationOpacity(), 0.0f);
    EXPECT_TRUE(nav->isTransitioning());
    // 0.42 + 0.281 = 0.701 s passes the 0.7 s duration, so the completion has run and the
    // transition is over.
    advance(0.281);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_FLOAT_EQ(second->view()->layer()->presentationOpacity(), 1.0f);
    EXPECT_EQ(delegate->shown, (std::vector<std::shared_ptr<ViewController>>{second}));
    EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST_F(NavigationTest, EdgeSwipePopsOrCancels) {
    Log log;
    auto first = RecordingController::create("first", &log);
    auto nav = NavigationController::create(first);
    showWindow(nav);
    auto second = RecordingController::create("second", &log);
    // The push is unanimated, so second is on top without advancing the clock.
    nav->pushViewController(second, false);
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    log.clear();

    // Abandoned half way: the pushed screen stays, and each side sees its appearance undone.
    ASSERT_TRUE(Input::edgeSwipeBack(false));
    advance(1);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // The swipe's will-calls are undone by their opposites: first disappears again, then second
    // appears again.
    EXPECT_EQ(log, (Log{"second.viewWillDisappear", "first.viewWillAppear", "first.viewWillDisappear",
                        "first.viewDidDisappear", "second.viewWillAppear", "second.viewDidAppear"}));
    // The pushed view returns to x = 0 rather than staying shifted part way.
    EXPECT_EQ(second->view()->frame().origin.x, 0);

    log.clear();
    // true completes the swipe, giving the same calls as an ordinary pop.
    ASSERT_TRUE(Input::edgeSwipeBack(true));
    advance(1);
    EXPECT_EQ(nav->topViewController(), first);
    EXPECT_EQ(log, (Log{"second.viewWillDisappear", "first.viewWillAppear", "second.viewDidDisappear",
                        "first.viewDidAppear"}));

    // With the recognizer off, the swipe does nothing.
    nav->pushViewController(second, false);
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    Input::edgeSwipeBack(true);
    advance(1);
    EXPECT_EQ(nav->topViewController(), second);
}

TEST_F(NavigationTest, BarShowsTheTopItemWithABackButton) {
    auto first = ViewController::create();
    first->setTitle(std::string("First"));
    auto nav = NavigationController::create(first);
    showWindow(nav);
    int taps = 0;
    first->navigationItem()->setRightBarButtonItem(
        BarButtonItem::create(Image::create("Help Icon", {24, 24}), BarButtonItemStyle::plain,
                              [&](const std::shared_ptr<BarButtonItem>&) { ++taps; }));
    // The item was set after the bar was shown, so the bar is refreshed to pick it up.
    nav->navigationBar()->refresh();
    // A 44-wide item at x = 323 leaves 375 − 323 − 44 = 8 points to the right edge.
    EXPECT_NE(ScreenDump::dump().find("BarButtonItemView label=\"Help Icon\" (323, 0, 44, 44)"),
              std::string::npos);
    EXPECT_TRUE(Input::tapRightBarButton());
    EXPECT_TRUE(Input::tap("Help Icon"));
    EXPECT_EQ(taps, 2);
    // The root screen has no back button.
    EXPECT_FALSE(Input::find("BackButton"));
    nav->pushViewController(ViewController::create(), false);
    // After the push, the back button exists and pops the pushed screen.
    EXPECT_TRUE(Input::tap("BackButton"));
    advance(1);
    EXPECT_EQ(nav->topViewController(), first);
}

TEST_F(NavigationTest, PopGestureDelegateDecidesWhetherTheSwipeBegins) {
    struct Decider : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
            ++asked;
            return allow;
        }
        int asked = 0;
        bool allow = false;
    };
    auto nav = NavigationController::create(ViewController::create());
    showWindow(nav);
    nav->pushViewController(ViewController::create(), false);
    auto decider = std::make_shared<Decider>();
    nav->interactivePopGestureRecognizer()->setDelegate(decider);
    // The decider refuses, so nothing is popped. It is asked once for this one swipe.
    Input::edgeSwipeBack(true);
    advance(1);
    EXPECT_EQ(decider->asked, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Now allowed, the same swipe pops back to the root alone.
    decider->allow = true;
    Input::edgeSwipeBack(true);
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, AScreenInTheStackPresentsThroughTheNavigationController) {
    auto top = ViewController::create();
    auto nav = NavigationController::create(top);
    showWindow(nav);
    auto modal = ViewController::create();
    // top is a child inside the navigation stack, not the presenter that ends up on record.
    top->present(modal, false);
    // The navigation controller becomes the presenter and reports the modal as its visible
    // controller.
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_EQ(nav->visibleViewController(), modal);
    top->dismiss(false); // nothing presented by the child itself: its presenter's chain is untouched
    // Dismissing through the presented screen clears the navigation controller's presentation.
    modal->dismiss(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

namespace {

// Hides its window while its view loads, as a screen that opens a window of its own over it does.
class WindowHidingController : public ViewController {
public:
    // Keeps the window to hide later and a raw pointer to the caller's log, which must outlive the
    // controller's callbacks.
    static std::shared_ptr<WindowHidingController> create(std::shared_ptr<Window> window, Log* log) {
        auto c = std::shared_ptr<WindowHidingController>(new WindowHidingController);
        c->m_window = std::move(window);
        c->m_log = log;
        return c;
    }
    // Runs during the push, before the appearance calls, so the window is already hidden when they
    // happen.
    void viewDidLoad() override {
        m_log->push_back("hiding.viewDidLoad");
        m_window->setHidden(true);
    }
    void viewWillAppear(bool) override { m_log->push_back("hiding.viewWillAppear"); }
    void viewDidAppear(bool) override { m_log->push_back("hiding.viewDidAppear"); }
    void viewWillDisappear(bool) override { m_log->push_back("hiding.viewWillDisappear"); }
    void viewDidDisappear(bool) override { m_log->push_back("hiding.viewDidDisappear"); }

private:
    WindowHidingController() = default;
    std::shared_ptr<Window> m_window;
    Log* m_log = nullptr;
};

} // namespace

// The calls a push began are ended by its finish, although the window went away in between.
TEST_F(NavigationTest, APushWhoseWindowIsHiddenWhileItRunsStillEndsItsAppearanceCalls) {
    // The same scenario runs animated and not animated. SCOPED_TRACE labels any failure with which
    // of the two it was.
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        Log log;
        auto first = RecordingController::create("first", &log);
        auto nav = NavigationController::create(first);
        auto window = showWindow(nav);
        log.clear();
        auto hiding = WindowHidingController::create(window, &log);
        nav->pushViewController(hiding, animated);
        advance(NavigationController::standardTransitionDuration);
        EXPECT_TRUE(window->isHidden());
        EXPECT_EQ(log, (Log{"hiding.viewDidLoad", "first.viewWillDisappear", "hiding.viewWillAppear",
                            "first.viewDidDisappear", "hiding.viewDidAppear"}));
        // Despite the hidden window, first ends disappeared and hiding ends appeared.
        EXPECT_EQ(first->appearanceState(), AppearanceState::disappeared);
        EXPECT_EQ(hiding->appearanceState(), AppearanceState::appeared);

        // Shown again and popped: both screens go through their calls once more.
        log.clear();
        // The window is shown again before the pop.
        window->setHidden(false);
        nav->popViewController(true);
        advance(NavigationController::standardTransitionDuration);
        EXPECT_EQ(log, (Log{"hiding.viewWillDisappear", "first.viewWillAppear", "hiding.viewDidDisappear",
                            "first.viewDidAppear"}));
    }
}
