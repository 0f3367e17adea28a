#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The start-screen transition sampled on the manual clock, a few milliseconds either side of the
// moments its keyframes begin and end.
class TransitionTest : public launchertest::LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
        ASSERT_TRUE(launch());
        nav = rootAs<ui::NavigationController>();
        ASSERT_TRUE(nav);
        start = std::dynamic_pointer_cast<OpenAppViewController>(nav->topViewController());
        ASSERT_TRUE(start);
        views = {start->buttonGroup.lock(), start->appDescription.lock(), start->appName.lock(),
                 start->logo.lock()};
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_TRUE(views[i]);
            places[i] = views[i]->frame().origin.y;
        }
    }

    // Lets the clock run to `seconds` after the transition began.
    void at(double seconds) {
        advance(seconds - elapsed);
        elapsed = seconds;
    }
    float opacity(std::size_t i) const { return views[i]->layer()->presentationOpacity(); }
    double offset(std::size_t i) const { return views[i]->layer()->presentationFrame().origin.y - places[i]; }
    bool popEnabled() const { return nav->interactivePopGestureRecognizer()->isEnabled(); }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<OpenAppViewController> start;
    // Button group, description, name, logo: the order in which they move.
    std::array<std::shared_ptr<ui::View>, 4> views;
    std::array<double, 4> places{};
    double elapsed = 0;
};

// When each content view's keyframe begins and ends, in seconds.
constexpr std::array<std::pair<double, double>, 4> keyframes = {
    {{0, 0.14}, {0.105, 0.21}, {0.21, 0.315}, {0.315, 0.42}}};

// Moments just before each keyframe begins, half way through and just after it ends, in order.
std::vector<double> sampleTimes() {
    std::vector<double> times;
    for (auto [begin, end] : keyframes) {
        if (begin > 0)
            times.push_back(begin - 0.004);
        times.push_back((begin + end) / 2);
        times.push_back(end + 0.004);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

TEST_F(TransitionTest, APushSlidesTheContentDownOneAfterTheOtherThenCrossFades) {
    ASSERT_TRUE(ui::Input::tap("Open an app"));
    auto other = nav->topViewController();
    ASSERT_NE(other, start);
    auto otherView = other->view();
    auto startView = start->view();
    const auto& stack = otherView->superview()->subviews();
    auto index = [&](const std::shared_ptr<ui::View>& v) { return std::find(stack.begin(), stack.end(), v); };
    EXPECT_LT(index(otherView), index(startView)); // below the start screen
    EXPECT_FALSE(popEnabled());

    // Pushing, each view goes from its place at opacity 1 to 12 points down at opacity 0.
    for (double t : sampleTimes()) {
        at(t);
        for (std::size_t i = 0; i < views.size(); ++i) {
            auto [begin, end] = keyframes[i];
            SCOPED_TRACE("view " + std::to_string(i) + " at " + std::to_string(t));
            if (t < begin) {
                EXPECT_FLOAT_EQ(opacity(i), 1);
                EXPECT_NEAR(offset(i), 0, 1e-6);
            } else if (t > end) {
                EXPECT_NEAR(opacity(i), 0, 1e-6);
                EXPECT_NEAR(offset(i), 12, 1e-6);
            } else {
                EXPECT_GT(opacity(i), 0.f);
                EXPECT_LT(opacity(i), 1.f);
                EXPECT_GT(offset(i), 0);
                EXPECT_LT(offset(i), 12);
            }
        }
        // The cross-fade waits for the logo.
        if (t < 0.42) {
            EXPECT_NEAR(otherView->layer()->presentationOpacity(), 0, 1e-6);
            EXPECT_FLOAT_EQ(startView->layer()->presentationOpacity(), 1);
        }
    }
    at(0.56);
    EXPECT_GT(otherView->layer()->presentationOpacity(), 0.f);
    EXPECT_LT(startView->layer()->presentationOpacity(), 1.f);
    EXPECT_FALSE(popEnabled());

    at(0.71);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->topViewController(), other);
    EXPECT_FLOAT_EQ(otherView->layer()->presentationOpacity(), 1);
    // The start screen, below in the stack, is as it was.
    EXPECT_FLOAT_EQ(startView->layer()->opacity(), 1);
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_FLOAT_EQ(views[i]->layer()->opacity(), 1);
        EXPECT_EQ(views[i]->frame().origin.y, places[i]);
    }
    EXPECT_TRUE(popEnabled());
}

TEST_F(TransitionTest, APopHidesTheLeavingScreenAtOnceAndRaisesTheContentBackInOrder) {
    ASSERT_TRUE(ui::Input::tap("Sample apps"));
    advance(1);
    auto other = nav->topViewController();
    ASSERT_NE(other, start);
    ASSERT_TRUE(ui::Input::tap("BackButton"));
    elapsed = 0;
    EXPECT_NEAR(other->view()->layer()->presentationOpacity(), 0, 1e-6);
    EXPECT_FALSE(popEnabled());
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_NEAR(opacity(i), 0, 1e-6);
        EXPECT_NEAR(offset(i), 12, 1e-6);
    }
    // Popping, each view rises from 12 points down at opacity 0 into its place at opacity 1.
    for (double t : sampleTimes()) {
        at(t);
        for (std::size_t i = 0; i < views.size(); ++i) {
            auto [begin, end] = keyframes[i];
            SCOPED_TRACE("view " + std::to_string(i) + " at " + std::to_string(t));
            if (t < begin) {
                EXPECT_NEAR(opacity(i), 0, 1e-6);
                EXPECT_NEAR(offset(i), 12, 1e-6);
            } else if (t > end) {
                EXPECT_FLOAT_EQ(opacity(i), 1);
                EXPECT_NEAR(offset(i), 0, 1e-6);
            } else {
                EXPECT_GT(opacity(i), 0.f);
                EXPECT_LT(opacity(i), 1.f);
            }
        }
        EXPECT_NEAR(other->view()->layer()->presentationOpacity(), 0, 1e-6);
    }
    at(0.69);
    EXPECT_TRUE(nav->isTransitioning());
    at(0.71);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->topViewController(), start);
    EXPECT_FLOAT_EQ(start->view()->layer()->opacity(), 1);
    EXPECT_TRUE(popEnabled());
}
