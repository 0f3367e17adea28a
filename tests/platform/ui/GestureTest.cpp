/*
 * Checks how a tap recognizer and a long-press recognizer react to the Input helpers' synthetic
 * touches. Both need three touches and sit on the same shown window. Each recognizer's action
 * appends the state it is in at that call to its own vector, so a test compares the whole sequence
 * of reported states rather than a count. SetUp builds everything again for each test, so every
 * test starts with a fresh window holding both recognizers and empty logs.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

using namespace ui;
using States = std::vector<GestureRecognizerState>;

// Both recognizers sit on the same window, so each test also shows which of the two takes a
// three-finger touch.
class GestureTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::create();
        window = showWindow(root);
        // The lambda captures this, so the log it fills is a fixture member. It records r.state()
        // at the moment of each action call, which is how tests tell began from ended.
        tap = TapGestureRecognizer::create([this](GestureRecognizer& r) { taps.push_back(r.state()); });
        // With three touches required, the one- and two-finger inputs in later tests must leave
        // both recognizers untouched.
        tap->setNumberOfTouchesRequired(3);
        press = LongPressGestureRecognizer::create(
            [this](GestureRecognizer& r) { presses.push_back(r.state()); });
        press->setNumberOfTouchesRequired(3);
        // Attached to the window itself, so touches landing on any of its views can reach them.
        window->addGestureRecognizer(tap);
        window->addGestureRecognizer(press);
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::shared_ptr<TapGestureRecognizer> tap;
    std::shared_ptr<LongPressGestureRecognizer> press;
    // States reported by each recognizer's action, in call order; empty at the start of every
    // test.
    States taps, presses;
};

// A recognized tap reports ended once. The one- and two-finger taps that follow fall short of
// three touches, so taps keeps a single entry.
TEST_F(GestureTest, ThreeFingerTapIsRecognizedOnce) {
    EXPECT_TRUE(Input::threeFingerTap());
    EXPECT_EQ(taps, (States{GestureRecognizerState::ended}));
    EXPECT_TRUE(presses.empty());
    Input::tapAt({100, 100}, 1);
    Input::tapAt({100, 100}, 2);
    EXPECT_EQ(taps.size(), 1u);
}

// A window over the one with the recognizers takes the fingers: the gestures reach nothing there.
TEST_F(GestureTest, ThreeFingerGesturesAnswerWhetherARecognizerWhereTheyLandTakesThem) {
    // Shown after the fixture's window and so on top of it, with no recognizers of its own.
    auto over = showWindow(ViewController::create());
    EXPECT_FALSE(Input::threeFingerTap());
    EXPECT_FALSE(Input::threeFingerPress());
    EXPECT_FALSE(Input::isPressing());
    // Even after a second passes, no late report arrives from either recognizer.
    advance(1);
    EXPECT_TRUE(taps.empty());
    EXPECT_TRUE(presses.empty());
    // Hiding the covering window lets the same inputs reach the fixture's window again.
    over->setHidden(true);
    EXPECT_TRUE(Input::threeFingerTap());
    EXPECT_TRUE(Input::threeFingerPress());
    // One second is past the 0.5 s minimum, so the press begins before the lift ends it.
    advance(1);
    Input::lift();
    EXPECT_EQ(taps, (States{GestureRecognizerState::ended}));
    // began comes from the time passing the minimum duration, and ended from the lift.
    EXPECT_EQ(presses, (States{GestureRecognizerState::began, GestureRecognizerState::ended}));
}

TEST_F(GestureTest, LongPressBeginsAfterTheDurationAndEndsOnLift) {
    // The default minimum is 0.5 s. The two advances straddle it: 0.4 s is short of it, and 0.4 +
    // 0.2 = 0.6 s passes it.
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    ASSERT_TRUE(Input::threeFingerPress());
    advance(0.4);
    EXPECT_TRUE(presses.empty());
    advance(0.2);
    EXPECT_EQ(presses, (States{GestureRecognizerState::began}));
    Input::lift();
    EXPECT_EQ(presses, (States{GestureRecognizerState::began, GestureRecognizerState::ended}));
    EXPECT_TRUE(taps.empty()); // the long press won the touches
}

// A press lifted after 0.3 s, under the 0.5 s minimum, never begins. One- and two-finger presses
// held a full second have too few touches.
TEST_F(GestureTest, ShortPressOrFewerFingersDoNotBeginALongPress) {
    Input::threeFingerPress();
    advance(0.3);
    Input::lift();
    advance(1);
    EXPECT_TRUE(presses.empty());
    // The centre of the main screen, computed from its bounds, lies inside the fixture's window.
    Point centre{Screen::main()->bounds().width() / 2, Screen::main()->bounds().height() / 2};
    Input::longPress(centre, 1, 1.0);
    Input::longPress(centre, 2, 1.0);
    EXPECT_TRUE(presses.empty());
    // After all three attempts the recognizer still reports possible.
    EXPECT_EQ(press->state(), GestureRecognizerState::possible);
}

// A button covering the window gets no touchUpInside from a recognized three-finger tap. A later
// one-finger tap, which the three-touch recognizers ignore, presses it once.
TEST_F(GestureTest, RecognizedTapCancelsTheControlsTouches) {
    // The frame covers the whole 375 by 667 window, so every touch lands on the button.
    auto button = Button::create({0, 0, 375, 667});
    int pressed = 0;
    button->addTarget([&](const std::shared_ptr<Control>&) { ++pressed; }, ControlEvent::touchUpInside);
    root->view()->addSubview(button);
    Input::threeFingerTap();
    EXPECT_EQ(pressed, 0);
    Input::tapAt({100, 100});
    EXPECT_EQ(pressed, 1);
}

// With the delegate answering false, the tap recognizer never calls its action, so taps stays
// empty.
TEST_F(GestureTest, DelegateCanRefuseTheBeginning) {
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    auto refuse = std::make_shared<Refuse>();
    tap->setDelegate(refuse);
    Input::threeFingerTap();
    EXPECT_TRUE(taps.empty());
}

// A one-finger tap on a button or a switch is theirs; a tap recognizer around them does not see it,
// while a tap beside them, or one on a plain view, still reaches the recognizer.
TEST_F(GestureTest, ButtonsAndSwitchesKeepTheirSingleTapsFromRecognizersAroundThem) {
    int recognized = 0;
    // Counts only ended. A single-finger tap can reach it, as the plain-view and empty-area taps
    // below show.
    auto around = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        if (r.state() == GestureRecognizerState::ended)
            ++recognized;
    });
    // Placed on the root view, so it surrounds the button, the switch and the plain view added
    // below.
    root->view()->addGestureRecognizer(around);
    auto button = Button::create({0, 100, 100, 50});
    auto toggle = Switch::create({0, 200, 51, 31});
    auto plain = View::create({0, 300, 100, 50});
    int pressed = 0;
    button->addTarget([&](const std::shared_ptr<Control>&) { ++pressed; }, ControlEvent::touchUpInside);
    // The braced list needs one element type, hence the casts of button and switch to View.
    for (const auto& v :
         {std::static_pointer_cast<View>(button), std::static_pointer_cast<View>(toggle), plain})
        root->view()->addSubview(v);

    ASSERT_TRUE(Input::tap(button));
    ASSERT_TRUE(Input::tap(toggle));
    EXPECT_EQ(pressed, 1);
    // The tap on the switch turned it on, and the tap on the button fired its target once.
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(recognized, 0);
    ASSERT_TRUE(Input::tap(plain));
    // (300, 600) lies outside all three subviews, so this tap lands on the root view itself.
    ASSERT_TRUE(Input::tapAt({300, 600}));
    EXPECT_EQ(recognized, 2);
    // A recognizer on the button itself still takes part.
    auto own = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        if (r.state() == GestureRecognizerState::ended)
            ++recognized;
    });
    button->addGestureRecognizer(own);
    // The recognizer on the button takes this tap, bringing the count from 2 to 3.
    ASSERT_TRUE(Input::tap(button));
    EXPECT_EQ(recognized, 3);
}
