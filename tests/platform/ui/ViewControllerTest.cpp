/*
 * Checks the order of view controller lifecycle calls and how presentation behaves: lazy view
 * loading, appearing with the window and when the root is replaced, completions that wait for
 * animations on the manual clock, refusal of a second presentation, dismissal of a chain, how
 * full-screen presentation removes the presenter's views, presenting from a controller with no
 * window, and child containment. Most tests compare the ordered log written by
 * RecordingController.
 */
#include "UiTest.h"

#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

using namespace ui;
using uitest::RecordingController;
using Log = std::vector<std::string>;

class ViewControllerTest : public uitest::UiTest {};

TEST_F(ViewControllerTest, ViewLoadsOnFirstAccessAndAppearsWithItsWindow) {
    Log log;
    auto vc = RecordingController::create("a", &log);
    // A new controller has not loaded its view; the first view() call loads it.
    EXPECT_FALSE(vc->isViewLoaded());
    auto v = vc->view();
    // A second access returns the same view, so viewDidLoad is logged only once.
    EXPECT_EQ(vc->view(), v);
    // A freshly loaded view takes the screen's bounds as its frame.
    EXPECT_EQ(v->frame(), Screen::main()->bounds());
    auto w = showWindow(vc);
    // Hiding the window logs both disappear calls, and showing it again logs both appear calls.
    w->setHidden(true);
    w->setHidden(false);
    EXPECT_EQ(log, (Log{"a.viewDidLoad", "a.viewWillAppear", "a.viewDidAppear", "a.viewWillDisappear",
                        "a.viewDidDisappear", "a.viewWillAppear", "a.viewDidAppear"}));
    // Replacing the root on a visible window: the old one leaves, the new one comes.
    log.clear();
    // Swapping the root on a visible window ends "a"'s disappearance before "b" loads and appears.
    w->setRootViewController(RecordingController::create("b", &log));
    EXPECT_EQ(log, (Log{"a.viewWillDisappear", "a.viewDidDisappear", "b.viewDidLoad", "b.viewWillAppear",
                        "b.viewDidAppear"}));
}

TEST_F(ViewControllerTest, PresentAndDismissRunCompletionsAfterTheirAnimation) {
    Log log;
    auto root = RecordingController::create("root", &log);
    auto w = showWindow(root);
    log.clear();
    auto modal = RecordingController::create("modal", &log);
    bool presented = false;
    // Animated, so the completion waits for the clock while the view is already placed in the
    // window.
    root->present(modal, true, [&] { presented = true; });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->view()->superview(), w);
    EXPECT_FALSE(presented);
    // 0.3 seconds lets the presentation finish, and its completion runs.
    advance(0.3);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log, (Log{"modal.viewDidLoad", "modal.viewWillAppear", "modal.viewDidAppear"}));

    // A second presentation on a controller that already presents is refused.
    auto refused = ViewController::create();
    // No completion is given; the refusal leaves modal as the presented controller.
    root->present(refused, false);
    EXPECT_EQ(root->presentedViewController(), modal);

    // A chain: dismissing the bottom one dismisses everything above it.
    auto top = ViewController::create();
    modal->present(top, false);
    EXPECT_EQ(modal->presentedViewController(), top);
    log.clear();
    bool dismissed = false;
    // top is a plain controller, so nothing is logged, and root still presents modal.
    modal->dismiss(true, [&] { dismissed = true; }); // dismisses `top`, which it presents
    advance(0.3);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(modal->presentedViewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), modal);
    // Not animated, so the dismissal has taken effect by the next line.
    root->dismiss(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // Only modal's two disappear calls are logged; top is not a recording controller.
    EXPECT_EQ(log, (Log{"modal.viewWillDisappear", "modal.viewDidDisappear"}));
}

TEST_F(ViewControllerTest, FullScreenPresentationHidesThePresenter) {
    Log log;
    auto root = RecordingController::create("root", &log);
    showWindow(root);
    log.clear();
    auto modal = RecordingController::create("modal", &log);
    modal->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    root->present(modal, false);
    modal->dismiss(false);
    // The presenter's calls interleave with the modal's: root's will-disappear comes between the
    // modal's will-appear and did-appear, and root's did-appear comes last.
    EXPECT_EQ(log, (Log{"modal.viewDidLoad", "modal.viewWillAppear", "root.viewWillDisappear",
                        "modal.viewDidAppear", "root.viewDidDisappear", "modal.viewWillDisappear",
                        "root.viewWillAppear", "modal.viewDidDisappear", "root.viewDidAppear"}));
}

TEST_F(ViewControllerTest, AFullScreenPresentationTakesThePresentersViewsOutOfTheWindowUntilDismissed) {
    auto root = ViewController::create();
    auto w = showWindow(root);
    auto mark = View::create({10, 10, 20, 20});
    root->view()->addSubview(mark);
    auto modal = ViewController::create();
    modal->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    root->present(modal, true);
    // While the presented view slides in, the presenter's still shows under it.
    advance(0.1);
    // 0.1 seconds in, the presenter's view is still in the window under the arriving view.
    EXPECT_EQ(root->view()->superview(), w);
    advance(0.3);
    // After 0.4 seconds in all, the presenter's view and its subview mark have left the window.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(mark->window(), nullptr);
    EXPECT_EQ(w->subviews(), std::vector<std::shared_ptr<View>>{modal->view()});

    // The screen turns meanwhile; the view comes back below the leaving one, at the window's size.
    Input::rotate(DeviceOrientation::landscapeLeft);
    advance(0.5);
    modal->dismiss(true);
    // Right after an animated dismiss, the presenter's view is back below the leaving view.
    EXPECT_EQ(w->subviews(), (std::vector<std::shared_ptr<View>>{root->view(), modal->view()}));
    // It returns at the window's landscape bounds, not at the size it left with.
    EXPECT_EQ(root->view()->frame(), w->bounds());
    advance(0.5);
    // Once the animation ends, only the presenter's view remains, and mark is back in the window.
    EXPECT_EQ(w->subviews(), std::vector<std::shared_ptr<View>>{root->view()});
    EXPECT_EQ(mark->window(), w);
    Input::rotate(DeviceOrientation::portrait);
    advance(0.5);

    // A presentation over the current screen leaves it in the window.
    auto over = ViewController::create();
    over->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    root->present(over, false);
    // With overFullScreen, the presenter's view stays in the window.
    EXPECT_EQ(root->view()->superview(), w);
    root->dismiss(false);
}

TEST_F(ViewControllerTest, PresentingFromAControllerOffScreenDoesNothing) {
    auto loose = ViewController::create();
    bool ran = false;
    // loose has no window, so the request is dropped and its completion never runs.
    loose->present(ViewController::create(), false, [&] { ran = true; });
    EXPECT_EQ(loose->presentedViewController(), nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(ViewControllerTest, ChildrenFollowTheirParentsAppearance) {
    Log log;
    auto parent = RecordingController::create("parent", &log);
    auto child = RecordingController::create("child", &log);
    // The child is added, its view placed, and didMoveToParent called, all before the parent is
    // shown.
    parent->addChild(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParent(parent);
    EXPECT_EQ(child->parent(), parent);
    showWindow(parent);
    // At each step the parent's call is logged just before the child's.
    EXPECT_EQ(log, (Log{"parent.viewDidLoad", "child.viewDidLoad", "parent.viewWillAppear",
                        "child.viewWillAppear", "parent.viewDidAppear", "child.viewDidAppear"}));
    // Removing the child empties the parent's children list.
    child->removeFromParent();
    EXPECT_TRUE(parent->children().empty());
}
