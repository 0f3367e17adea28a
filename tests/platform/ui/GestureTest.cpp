#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

using namespace ui;
using States = std::vector<GestureRecognizerState>;

class GestureTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::create();
        window = showWindow(root);
        tap = TapGestureRecognizer::create([this](GestureRecognizer& r) { taps.push_back(r.state()); });
        tap->setNumberOfTouchesRequired(3);
        press = LongPressGestureRecognizer::create(
            [this](GestureRecognizer& r) { presses.push_back(r.state()); });
        press->setNumberOfTouchesRequired(3);
        window->addGestureRecognizer(tap);
        window->addGestureRecognizer(press);
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::shared_ptr<TapGestureRecognizer> tap;
    std::shared_ptr<LongPressGestureRecognizer> press;
    States taps, presses;
};

TEST_F(GestureTest, ThreeFingerTapIsRecognizedOnce) {
    EXPECT_TRUE(Input::threeFingerTap());
    EXPECT_EQ(taps, (States{GestureRecognizerState::ended}));
    EXPECT_TRUE(presses.empty());
    Input::tapAt({100, 100}, 1);
    Input::tapAt({100, 100}, 2);
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(GestureTest, LongPressBeginsAfterTheDurationAndEndsOnLift) {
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

TEST_F(GestureTest, ShortPressOrFewerFingersDoNotBeginALongPress) {
    Input::threeFingerPress();
    advance(0.3);
    Input::lift();
    advance(1);
    EXPECT_TRUE(presses.empty());
    Point centre{Screen::main()->bounds().width() / 2, Screen::main()->bounds().height() / 2};
    Input::longPress(centre, 1, 1.0);
    Input::longPress(centre, 2, 1.0);
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(press->state(), GestureRecognizerState::possible);
}

TEST_F(GestureTest, RecognizedTapCancelsTheControlsTouches) {
    auto button = Button::create({0, 0, 375, 667});
    int pressed = 0;
    button->addTarget([&](const std::shared_ptr<Control>&) { ++pressed; }, ControlEvent::touchUpInside);
    root->view()->addSubview(button);
    Input::threeFingerTap();
    EXPECT_EQ(pressed, 0);
    Input::tapAt({100, 100});
    EXPECT_EQ(pressed, 1);
}

TEST_F(GestureTest, DelegateCanRefuseTheBeginning) {
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    auto refuse = std::make_shared<Refuse>();
    tap->setDelegate(refuse);
    Input::threeFingerTap();
    EXPECT_TRUE(taps.empty());
}
