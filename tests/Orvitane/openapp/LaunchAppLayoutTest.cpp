/*
 * Checks how the launcher screen lays itself out: the square QR cut-out computed from a size and
 * the clear-data row's top, the hiding of the scan hint and of the address container when they
 * collide, and the screen's handling of keyboard show and hide notifications and of rotation. A
 * keyboard show stops the scanner at once and schedules a short delayed layout task, which a later
 * show cancels. The layout shortens the root view, fades in the dark backdrop and the address
 * container and fades out the QR view, and a hide reverses it. Notifications are dropped while a
 * rotation is under way and while another screen covers the launcher.
 */
#include "LaunchAppTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

using namespace openapptest;

namespace {

class LaunchAppLayoutTest : public LaunchAppTest {
protected:
    // Rotates back before the base teardown so that a test ending in landscape leaves no
    // orientation behind for the next one.
    void TearDown() override {
        ui::Input::rotate(ui::DeviceOrientation::portrait);
        LaunchAppTest::TearDown();
    }

    // Only the group's y origin moves and nothing is laid out. Callers either call
    // calculateQRMaskRect, which reads the frame as it now is, or follow with layOut.
    void moveGroupTopTo(double top) {
        auto group = screen->clearDataControlGroup.lock();
        auto frame = group->frame();
        frame.origin.y = top;
        group->setFrame(frame);
    }
    // Marking the view first makes layoutIfNeeded run a pass now rather than skip it as already
    // laid out.
    void layOut() {
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
    }
    // The end frame sits on the bottom edge of a 375 x 667 screen: a height of 300 gives {0, 367,
    // 375, 300}. Passing nullopt leaves the duration key out, so the screen's own default is used.
    static void postKeyboardShow(double height, std::optional<double> duration = 0.25) {
        nlohmann::json info = {
            {ui::Keyboard::frameEndUserInfoKey, ui::toJson(ui::Rect{0, 667 - height, 375, height})}};
        if (duration)
            info[ui::Keyboard::animationDurationUserInfoKey] = *duration;
        fnd::NotificationCenter::defaultCenter().post(ui::Keyboard::willShowNotification, nullptr, info);
    }
    double rootHeight() const { return screen->view()->frame().height(); }
    float opacity(const std::weak_ptr<ui::View>& view) const { return view.lock()->layer()->opacity(); }
    float qrOpacity() const { return screen->qrView.lock()->layer()->opacity(); }
};

} // namespace

TEST_F(LaunchAppLayoutTest, CutOutIsCentredCappedAndKeptAboveTheClearDataRow) {
    showLauncher();
    const struct {
        ui::Size size;
        double groupTop;
        ui::Rect expected;
    } cases[] = {
        {{375, 667}, 600, {75, 221, 225, 225}},   {{375, 667}, 400, {75, 175, 225, 225}},
        {{375, 667}, 100, {75, 0, 225, 225}},     {{375, 667}, 446, {75, 221, 225, 225}},
        {{768, 1024}, 687, {209, 337, 350, 350}}, {{768, 1024}, 900, {209, 337, 350, 350}},
        {{667, 375}, 280, {221, 55, 225, 225}},
    };
    // Each expected rect has the cut-out centred horizontally and its bottom kept at or above the
    // group's top, never above 0. For 375 x 667 with a side of 225: x = (375 - 225) / 2 = 75 and
    // centred y = (667 - 225) / 2 = 221. A top of 400 gives 400 - 225 = 175, a top of 100 gives
    // -125 held at 0, and a top of 446 touches exactly at 221. For 768 x 1024 the side is 350, x
    // 209 and y 337. At 667 x 375 the centred y of 75 drops to 280 - 225 = 55.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " top " << c.groupTop);
        moveGroupTopTo(c.groupTop);
        EXPECT_EQ(screen->calculateQRMaskRect(c.size), c.expected);
    }
}

TEST_F(LaunchAppLayoutTest, ThePackageLayoutShowsBothContainersInPortraitAndHidesTheHintInLandscape) {
    showLauncher();
    layOut();
    auto hint = screen->scanQrLabelContainer.lock();
    auto access = screen->accessViaURLContainer.lock();
    // The storyboard's portrait layout gives the same cut-out as the first 375 x 667 case, so the
    // clear-data row there starts at or below 446.
    EXPECT_EQ(screen->calculateQRMaskRect(screen->view()->frame().size), (ui::Rect{75, 221, 225, 225}));
    EXPECT_FALSE(hint->isHidden());
    EXPECT_FALSE(access->isHidden());

    ui::Input::rotate(ui::DeviceOrientation::landscapeLeft);
    EXPECT_FALSE(screen->deviceRotating());
    advance(0.5);
    EXPECT_EQ(screen->view()->frame().size, (ui::Size{667, 375}));
    EXPECT_TRUE(hint->isHidden());
    // In landscape the switches share one row, beside the address hint's place: the rule hides it.
    EXPECT_TRUE(access->isHidden());
    // The clear-data row moved with the bottom edge, and the cut-out stays above it.
    const auto rect = screen->calculateQRMaskRect({667, 375});
    // In landscape the cut-out keeps its 225 side but must end at or above the clear-data row,
    // which followed the bottom edge.
    EXPECT_LE(rect.maxY(), screen->clearDataControlGroup.lock()->frame().minY());
    EXPECT_EQ(rect.size, (ui::Size{225, 225}));

    ui::Input::rotate(ui::DeviceOrientation::portrait);
    advance(0.5);
    EXPECT_FALSE(hint->isHidden());
}

TEST_F(LaunchAppLayoutTest, TheScanHintTouchingTheCutOutStaysShownAndOnePointLowerIsHidden) {
    showLauncher();
    auto hint = screen->scanQrLabelContainer.lock();
    auto place = [&](double bottom) {
        auto frame = hint->frame();
        frame.origin.y = bottom - frame.height();
        hint->setFrame(frame);
        layOut();
    };
    // The cut-out's top is at 221. A hint ending at 221 only touches it and stays shown, while one
    // ending at 222 overlaps by a point and is hidden. Moving it back to 200 shows it again, so
    // each layout pass decides afresh.
    place(221);
    EXPECT_FALSE(hint->isHidden());
    place(222);
    EXPECT_TRUE(hint->isHidden());
    place(200);
    EXPECT_FALSE(hint->isHidden());

    // The address container is hidden when it reaches below the top of the clear-data row.
    auto access = screen->accessViaURLContainer.lock();
    // The same edge rule holds for the address container: its bottom equal to the row's top is
    // allowed, and one point past it hides the container.
    moveGroupTopTo(access->frame().maxY());
    layOut();
    EXPECT_FALSE(access->isHidden());
    moveGroupTopTo(access->frame().maxY() - 1);
    layOut();
    EXPECT_TRUE(access->isHidden());
}

TEST_F(LaunchAppLayoutTest, ABurstOfKeyboardShowsGivesOneLayoutFromTheLatest) {
    showLauncher();
    ASSERT_TRUE(scannerRunning());
    postKeyboardShow(300);
    // Stopped at once; the layout waits.
    EXPECT_FALSE(scannerRunning());
    // The pending task is kept so that the next show can be seen to cancel it.
    auto first = screen->keyboardShowTask();
    advance(0.005);
    EXPECT_EQ(rootHeight(), 667);
    postKeyboardShow(200);
    EXPECT_TRUE(first->isCancelled());
    // The second show's layout lands between 0.009 and 0.011 s after it. This check comes 0.014 s
    // after the first show, when its 300-point layout would already have run, so 667 here proves
    // it was cancelled.
    advance(0.009);
    EXPECT_EQ(rootHeight(), 667);
    advance(0.002);
    // 667 - 200 = 467, from the latest show's height; the earlier 300 never applies.
    EXPECT_EQ(rootHeight(), 667 - 200);
    EXPECT_EQ(opacity(screen->darkBackgroundView), 1.0f);
    EXPECT_EQ(opacity(screen->accessViaURLContainer), 1.0f);
    EXPECT_EQ(qrOpacity(), 0.0f);
    EXPECT_FALSE(screen->keyboardShowTask()->isCancelled());
    // The layout pass that followed saw the shortened view: the cut-out is for 375 x 467.
    EXPECT_EQ(screen->calculateQRMaskRect(screen->view()->frame().size).size, (ui::Size{225, 225}));
    EXPECT_EQ(screen->view()->frame().size, (ui::Size{375, 467}));
}

TEST_F(LaunchAppLayoutTest, AShowWithoutAnEndFrameChangesNothingButTheScanner) {
    showLauncher();
    // Without the end-frame key, the show still stops the scanner but leaves the size and the
    // fades as they were.
    fnd::NotificationCenter::defaultCenter().post(ui::Keyboard::willShowNotification, nullptr,
                                                  nlohmann::json{{"other", 1}});
    advance(0.1);
    EXPECT_FALSE(scannerRunning());
    EXPECT_EQ(rootHeight(), 667);
    EXPECT_EQ(opacity(screen->darkBackgroundView), 0.0f);
    EXPECT_EQ(qrOpacity(), 1.0f);
    // Without a duration the layout animates for 0.25 s.
    postKeyboardShow(291, std::nullopt);
    // The root's frame is already 667 - 291 = 376 after 0.02 s. The new frame is set once the
    // short delay passes, and only its on-screen movement takes the animation's time.
    advance(0.02);
    EXPECT_EQ(rootHeight(), 667 - 291);
}

TEST_F(LaunchAppLayoutTest, ShowingThenHidingTheKeyboardRestoresTheScannerLayout) {
    showLauncher();
    ASSERT_TRUE(ui::Input::tap("url_field"));
    advance(0.5);
    EXPECT_EQ(rootHeight(), 667 - ui::Keyboard::portraitHeight);
    EXPECT_FALSE(scannerRunning());
    EXPECT_TRUE(ui::Input::isVisible(*screen->accessViaURLContainer.lock()));

    // A tap well above the field dismisses the keyboard. The hide restores the full height, the
    // fades and the scanner, and the cut-out returns to the portrait one.
    ASSERT_TRUE(ui::Input::tapAt({187, 100}));
    advance(0.5);
    EXPECT_EQ(rootHeight(), 667);
    EXPECT_EQ(opacity(screen->darkBackgroundView), 0.0f);
    EXPECT_EQ(opacity(screen->accessViaURLContainer), 0.0f);
    EXPECT_EQ(qrOpacity(), 1.0f);
    EXPECT_TRUE(scannerRunning());
    EXPECT_EQ(screen->calculateQRMaskRect(screen->view()->frame().size), (ui::Rect{75, 221, 225, 225}));
}

TEST_F(LaunchAppLayoutTest, KeyboardNotificationsDuringARotationChangeNothing) {
    showLauncher();
    // The transition is started by hand with a coordinator for the landscape size, which turns on
    // the rotating flag.
    screen->viewWillTransition({667, 375}, ui::TransitionCoordinator::create({667, 375}, 0.3));
    EXPECT_TRUE(screen->deviceRotating());
    // Run at once, on the frames as they still are: the hint collides with the landscape cut-out.
    EXPECT_TRUE(screen->scanQrLabelContainer.lock()->isHidden());

    postKeyboardShow(209);
    fnd::NotificationCenter::defaultCenter().post(ui::Keyboard::willHideNotification, nullptr,
                                                  nlohmann::json::object());
    advance(0.1);
    // Both notifications posted during the rotation were dropped: the scanner kept running and no
    // show task was made.
    EXPECT_TRUE(scannerRunning());
    EXPECT_EQ(rootHeight(), 667);
    EXPECT_EQ(opacity(screen->darkBackgroundView), 0.0f);
    EXPECT_EQ(qrOpacity(), 1.0f);
    EXPECT_FALSE(screen->keyboardShowTask());

    // The orientation change notification ends the rotation. After it a show is handled again and
    // stops the scanner.
    fnd::NotificationCenter::defaultCenter().post(ui::Device::orientationDidChangeNotification, nullptr);
    EXPECT_FALSE(screen->deviceRotating());
    postKeyboardShow(209);
    EXPECT_FALSE(scannerRunning());
}

// With the keyboard up, a hide that arrives while a rotation is under way is ignored: the layout stays
// the keyboard's.
TEST_F(LaunchAppLayoutTest, AKeyboardHideDuringARotationLeavesTheKeyboardLayout) {
    showLauncher();
    ASSERT_TRUE(ui::Input::tap("url_field"));
    advance(0.5);
    const double shortened = 667 - ui::Keyboard::portraitHeight;
    ASSERT_EQ(rootHeight(), shortened);
    ASSERT_FALSE(scannerRunning());
    // Kept to show that the ignored hide does not recompute the cut-out for the full height.
    const auto rect = screen->calculateQRMaskRect(screen->view()->frame().size);

    screen->viewWillTransition({667, 375}, ui::TransitionCoordinator::create({667, 375}, 0.3));
    ASSERT_TRUE(screen->deviceRotating());
    fnd::NotificationCenter::defaultCenter().post(ui::Keyboard::willHideNotification, nullptr,
                                                  nlohmann::json::object());
    advance(0.5);
    EXPECT_EQ(rootHeight(), shortened);
    EXPECT_FALSE(scannerRunning());
    EXPECT_EQ(opacity(screen->darkBackgroundView), 1.0f);
    EXPECT_EQ(opacity(screen->accessViaURLContainer), 1.0f);
    EXPECT_EQ(qrOpacity(), 0.0f);
    EXPECT_EQ(screen->calculateQRMaskRect(screen->view()->frame().size), rect);
}

// The keyboard layout moves the controls over the keyboard's duration (0.25 s when the notification
// gives none): halfway through, the Go button is halfway, the paced curve being symmetric.
TEST_F(LaunchAppLayoutTest, TheKeyboardLayoutMovesTheControlsOverItsDuration) {
    showLauncher();
    auto go = screen->goButton.lock();
    // The presentation frame is where the button is drawn during an animation, while frame gives
    // where it ends.
    auto shownY = [&] { return go->layer()->presentationFrame().minY(); };
    const double down = go->frame().minY();

    postKeyboardShow(291, std::nullopt);
    advance(0.01);
    ASSERT_EQ(rootHeight(), 667 - 291);
    const double up = go->frame().minY();
    // The model frame moves by the full 291-point keyboard height as soon as the delayed layout
    // runs, while the drawn position starts from the old place.
    ASSERT_EQ(up, down - 291);
    EXPECT_EQ(shownY(), down);
    // 0.01 + 0.125 + 0.125 covers the short delay plus the 0.25-second default duration.
    advance(0.125);
    EXPECT_NEAR(shownY(), (down + up) / 2, 0.5);
    advance(0.125);
    EXPECT_EQ(shownY(), up);

    // Hidden with the notification's duration.
    fnd::NotificationCenter::defaultCenter().post(ui::Keyboard::willHideNotification, nullptr,
                                                  nlohmann::json{{ui::Keyboard::animationDurationUserInfoKey, 0.4}});
    // The hide sets its frames at once with no delay. The drawn button then takes the 0.4 s given
    // in the notification, so it is halfway at 0.2 s.
    EXPECT_EQ(go->frame().minY(), down);
    EXPECT_EQ(shownY(), up);
    advance(0.2);
    EXPECT_NEAR(shownY(), (down + up) / 2, 0.5);
    advance(0.2);
    EXPECT_EQ(shownY(), down);
}

TEST_F(LaunchAppLayoutTest, TheScreenObservesOnlyWhileItIsShown) {
    showLauncher();
    // Covering the launcher with another controller stops the scanner and makes keyboard shows be
    // ignored, and popping back restarts the scanner. Three rounds check that every cycle of
    // leaving and returning leaves the screen handling a show again.
    for (int round = 0; round < 3; ++round) {
        navigation->pushViewController(ui::ViewController::create(), false);
        pump();
        EXPECT_FALSE(scannerRunning());
        postKeyboardShow(291);
        advance(0.1);
        EXPECT_FALSE(screen->keyboardShowTask());
        EXPECT_EQ(rootHeight(), 667);
        navigation->popViewController(false);
        pump();
        EXPECT_TRUE(scannerRunning());
    }
    postKeyboardShow(291);
    EXPECT_FALSE(scannerRunning());
    advance(0.1);
    EXPECT_EQ(rootHeight(), 667 - 291);
}

// The screen's own views (not the camera, its overlay and the backdrop, which fill it) that are shown lie
// between the bar and the keyboard, and no two of them overlap.
static void expectLaidOutClear(LaunchAppViewController& screen, const ui::NavigationBar& bar) {
    // Top is the bar's bottom. Bottom is the root view's, which the keyboard layout shortens, so a
    // view below it would lie under the keyboard.
    auto root = screen.view();
    const double top = bar.frame().maxY();
    const double bottom = root->frame().maxY();
    std::vector<std::shared_ptr<ui::View>> shown;
    for (const auto& v : root->subviews()) {
        // Views that fill the root's bounds and the three full-screen layers are left out, since
        // they cover every other view.
        if (v->isHidden() || v->frame() == root->bounds() || v == screen.qrView.lock() ||
            v == screen.maskView.lock() || v == screen.darkBackgroundView.lock())
            continue;
        shown.push_back(v);
        auto name = v->accessibilityIdentifier().value_or(v->outletName().value_or("?"));
        // Bounds are converted with a null target before being compared with the bar's frame and
        // the root's width.
        ui::Rect f = v->convert(v->bounds(), nullptr);
        EXPECT_GE(f.minY(), top) << name << " under the bar";
        EXPECT_LE(f.maxY(), bottom) << name << " under the keyboard or off the screen";
        EXPECT_GE(f.minX(), 0) << name;
        EXPECT_LE(f.maxX(), root->frame().width()) << name;
    }
    // Every pair of shown views is compared by frame. All of them are direct subviews of the root,
    // so their frames share one coordinate space.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->frame().intersects(shown[j]->frame()))
                << shown[i]->accessibilityIdentifier().value_or("?") << " over "
                << shown[j]->accessibilityIdentifier().value_or("?");
    // The field, its button and the two rows are always there to use.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             screen.urlField.lock(), screen.goButton.lock(), screen.clearDataControlGroup.lock()})
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), v) != shown.end())
            << v->accessibilityIdentifier().value_or("?") << " not shown";
}

TEST_F(LaunchAppLayoutTest, TurningWithTheKeyboardUpLaysTheScreenOutAgainClearOfTheBarAndTheKeyboard) {
    showLauncher();
    auto bar = navigation->navigationBar();
    auto field = screen->urlField.lock();
    {
        SCOPED_TRACE("portrait");
        expectLaidOutClear(*screen, *bar);
    }
    ASSERT_TRUE(ui::Input::tap("url_field"));
    advance(0.5);
    EXPECT_EQ(rootHeight(), 667 - ui::Keyboard::portraitHeight);
    {
        SCOPED_TRACE("portrait, keyboard up");
        expectLaidOutClear(*screen, *bar);
    }
    // An error while typing: its banner lies clear of the rows.
    ASSERT_TRUE(ui::Input::pressReturn());
    // The field holds no text, so Return ends in invalidInput and the error banner appears while
    // the keyboard is up.
    EXPECT_TRUE(waitForState(State::invalidInput));

    ui::Input::rotate(ui::DeviceOrientation::landscapeLeft);
    advance(0.5);
    // The field keeps the keyboard through the turn, and the layout is redone for the landscape
    // keyboard height.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(rootHeight(), 375 - ui::Keyboard::landscapeHeight);
    EXPECT_EQ(opacity(screen->darkBackgroundView), 1.0f);
    {
        SCOPED_TRACE("landscape, keyboard up");
        expectLaidOutClear(*screen, *bar);
    }
    EXPECT_TRUE(field->resignFirstResponder());
    advance(0.5);
    EXPECT_EQ(rootHeight(), 375);
    {
        SCOPED_TRACE("landscape");
        expectLaidOutClear(*screen, *bar);
    }
    ui::Input::rotate(ui::DeviceOrientation::portrait);
    advance(0.5);
    {
        SCOPED_TRACE("portrait again");
        expectLaidOutClear(*screen, *bar);
        // After the full round trip through landscape and the keyboard, the field is back at its
        // portrait frame.
        EXPECT_EQ(field->frame(), (ui::Rect{20, 490, 260, 50}));
    }
}
