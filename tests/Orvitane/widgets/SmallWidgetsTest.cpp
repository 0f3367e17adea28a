/*
 * Checks three small widgets. PaddingTextField insets its bounds by four paddings, and it returns
 * the same rectangle for text, placeholder and editing, also when called through the
 * `ui::TextField` base. RoundedCornersUIButton takes half its height as corner radius when created
 * and keeps that radius after its frame changes. SwipeBackNavigationController, once shown,
 * re-enables its pop gesture recognizer and becomes that recognizer's delegate. It then lets any
 * recognizer begin, and an edge swipe pops a pushed screen.
 */
#include "Orvitane/PaddingTextField.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "platform/ui/Input.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace {

TEST(PaddingTextFieldTest, AllThreeRectanglesAreTheBoundsInsetByThePaddings) {
    const struct {
        double top, right, bottom, left;
        ui::Rect bounds, expected;
    } cases[] = {
        {0, 10, 0, 16, {0, 0, 300, 50}, {16, 0, 274, 50}},
        {4, 8, 6, 2, {10, 20, 100, 40}, {12, 24, 90, 30}},
        {0, 0, 0, 0, {0, 0, 300, 50}, {0, 0, 300, 50}},
        // Wider than the field: passed on with a negative size.
        {30, 200, 40, 150, {0, 0, 300, 50}, {150, 30, -50, -20}},
    };
    for (const auto& c : cases) {
        auto field = PaddingTextField::create({0, 0, 300, 50});
        field->setPaddingTop(c.top);
        field->setPaddingRight(c.right);
        field->setPaddingBottom(c.bottom);
        field->setPaddingLeft(c.left);
        // Second case: x = 10 + 2 = 12, y = 20 + 4 = 24, width = 100 − 2 − 8 = 90, height = 40 − 4
        // − 6 = 30.
        EXPECT_EQ(field->textRect(c.bounds), c.expected);
        EXPECT_EQ(field->placeholderRect(c.bounds), c.expected);
        EXPECT_EQ(field->editingRect(c.bounds), c.expected);
        // Through the platform's own interface, as the field is asked when it lays out.
        const ui::TextField& platform = *field;
        EXPECT_EQ(platform.editingRect(c.bounds), c.expected);
    }
    // A field made without setting paddings has all four at zero, so its text rectangle is its
    // bounds.
    auto fresh = PaddingTextField::create();
    EXPECT_EQ(fresh->textRect({0, 0, 300, 50}), (ui::Rect{0, 0, 300, 50}));
}

TEST(RoundedCornersUIButtonTest, RadiusIsHalfTheHeightAtCreationOnly) {
    auto button = RoundedCornersUIButton::create({0, 0, 120, 44});
    EXPECT_EQ(button->layer()->cornerRadius(), 22);
    EXPECT_FALSE(button->clipsToBounds());
    button->setFrame({0, 0, 120, 60});
    // Even after a forced layout at height 60, the radius stays 22 and does not become 30.
    button->layoutIfNeeded();
    EXPECT_EQ(button->layer()->cornerRadius(), 22);

    // Made without a frame, the button has height 0, so its radius is 0.
    EXPECT_EQ(RoundedCornersUIButton::create()->layer()->cornerRadius(), 0);
}

class SwipeBackNavigationControllerTest : public support::ManualClockTest {
protected:
    void show(const std::shared_ptr<ui::ViewController>& root) {
        window = ui::Window::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Runs pending work so the controller is on screen before its recognizer is inspected.
        pump();
    }
    std::shared_ptr<ui::Window> window;
};

TEST_F(SwipeBackNavigationControllerTest, TakesOverItsPopGestureAndLetsEveryRecognizerBegin) {
    auto first = ui::ViewController::create();
    auto nav = SwipeBackNavigationController::create(first);
    auto recognizer = nav->interactivePopGestureRecognizer();
    recognizer->setEnabled(false);
    show(nav);
    // Showing the controller undoes the earlier `setEnabled(false)`.
    EXPECT_TRUE(recognizer->isEnabled());
    EXPECT_EQ(recognizer->delegate(), std::static_pointer_cast<ui::GestureRecognizerDelegate>(nav));

    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(*recognizer));
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(*ui::TapGestureRecognizer::create()));

    // With only the root screen the swipe may begin, and pops nothing.
    ui::Input::edgeSwipeBack(true);
    advance(1);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{first}));

    nav->pushViewController(ui::ViewController::create(), false);
    // A swipe given false leaves the pushed screen in place; the following swipe given true pops
    // back to `first`.
    ASSERT_TRUE(ui::Input::edgeSwipeBack(false));
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_TRUE(ui::Input::edgeSwipeBack(true));
    advance(1);
    EXPECT_EQ(nav->topViewController(), first);
}

} // namespace
