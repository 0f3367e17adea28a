#include "UiTest.h"

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace ui;

class AnimationTest : public uitest::UiTest {};

TEST_F(AnimationTest, BasicAnimationFillsForwardsAndIsReplacedUnderItsKey) {
    auto layer = Layer::create();
    auto fadeIn = BasicAnimation::create("opacity");
    fadeIn->fromValue = 0.0;
    fadeIn->toValue = 1.0;
    fadeIn->duration = 0.25;
    fadeIn->fillMode = FillMode::forwards;
    fadeIn->isRemovedOnCompletion = false;
    std::vector<bool> stops;
    fadeIn->onStop = [&](bool finished) { stops.push_back(finished); };
    layer->setOpacity(0.2f);
    layer->addAnimation(fadeIn, "opacity");
    EXPECT_FLOAT_EQ(layer->presentationOpacity(), 0.0f);
    advance(0.125);
    EXPECT_NEAR(layer->presentationOpacity(), 0.5f, 1e-3);
    advance(1.0);
    // Kept after its end, it shows its end value over the model value.
    EXPECT_FLOAT_EQ(layer->presentationOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(layer->opacity(), 0.2f);
    EXPECT_EQ(stops, (std::vector<bool>{true}));

    auto fadeOut = BasicAnimation::create("opacity");
    fadeOut->fromValue = 1.0;
    fadeOut->toValue = 0.0;
    fadeOut->duration = 0.25;
    fadeOut->onStop = [&](bool finished) { stops.push_back(finished); };
    layer->addAnimation(fadeOut, "opacity");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"opacity"}));
    // The replacement is removed on completion without a forwards fill: the model value shows again.
    advance(0.3);
    EXPECT_FLOAT_EQ(layer->presentationOpacity(), 0.2f);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(stops, (std::vector<bool>{true, true}));

    auto replaced = BasicAnimation::create("opacity");
    replaced->duration = 1;
    replaced->onStop = [&](bool finished) { stops.push_back(finished); };
    layer->addAnimation(replaced, "opacity");
    layer->addAnimation(BasicAnimation::create("opacity"), "opacity");
    EXPECT_EQ(stops.back(), false);
}

TEST_F(AnimationTest, BlockAnimationShowsChangesOnTheClockAndCompletesAtTheEnd) {
    auto view = View::create({0, 0, 100, 100});
    bool done = false;
    View::animate(
        0.5, 0, {AnimationCurve::linear, false, false},
        [&] {
            view->setFrame({0, 100, 100, 100});
            view->setAlpha(0);
        },
        [&](bool finished) { done = finished; });
    // The model has the new values at once; what is shown follows the clock.
    EXPECT_EQ(view->frame(), Rect(0, 100, 100, 100));
    EXPECT_EQ(view->layer()->presentationFrame(), Rect(0, 0, 100, 100));
    advance(0.25);
    EXPECT_EQ(view->layer()->presentationFrame(), Rect(0, 50, 100, 100));
    EXPECT_NEAR(view->layer()->presentationOpacity(), 0.5f, 1e-3);
    EXPECT_FALSE(done);
    advance(0.25);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(view->layer()->presentationOpacity(), 0.0f);
}

TEST_F(AnimationTest, BlockWithNothingToAnimateStillCompletes) {
    bool done = false;
    View::animate(
        0.25, [] {}, [&](bool) { done = true; });
    pump();
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, KeyframesFollowRelativeStartsAndDurations) {
    // The shape of the start screen's push: four views slide and fade one after another, then the screen.
    auto group = View::create({0, 500, 100, 40});
    auto name = View::create({0, 100, 100, 40});
    auto screen = View::create({0, 0, 375, 667});
    bool completed = false;
    View::animateKeyframes(
        0.7, 0, {CalculationMode::cubic},
        [&] {
            View::addKeyframe(0, 0.2, [&] {
                group->setFrame(group->frame().offsetBy(0, 12));
                group->setAlpha(0);
            });
            View::addKeyframe(0.3, 0.15, [&] {
                name->setFrame(name->frame().offsetBy(0, 12));
                name->setAlpha(0);
            });
            View::addKeyframe(0.6, 0.4, [&] { screen->setAlpha(0); });
        },
        [&](bool) { completed = true; });
    struct Sample {
        double at;
        float group, name, screen;
    };
    const Sample samples[] = {
        {0.0, 1, 1, 1}, {0.14, 0, 1, 1}, {0.21, 0, 1, 1}, {0.315, 0, 0, 1}, {0.42, 0, 0, 1}, {0.7, 0, 0, 0},
    };
    double now = 0;
    for (const auto& s : samples) {
        advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(group->layer()->presentationOpacity(), s.group, 1e-3) << s.at;
        EXPECT_NEAR(name->layer()->presentationOpacity(), s.name, 1e-3) << s.at;
        EXPECT_NEAR(screen->layer()->presentationOpacity(), s.screen, 1e-3) << s.at;
    }
    advance(0.001); // the steps above add up to a hair under 0.7 s
    EXPECT_TRUE(completed);
    EXPECT_EQ(group->layer()->presentationFrame(), Rect(0, 512, 100, 40));
}

TEST_F(AnimationTest, KeyframeMidpointsMoveBetweenTheirValues) {
    auto view = View::create({0, 0, 10, 10});
    View::animateKeyframes(1.0, 0, {CalculationMode::cubic},
                           [&] { View::addKeyframe(0.5, 0.5, [&] { view->setAlpha(0); }); });
    advance(0.25);
    EXPECT_FLOAT_EQ(view->layer()->presentationOpacity(), 1.0f); // not started yet
    advance(0.5);
    float mid = view->layer()->presentationOpacity();
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
}

TEST_F(AnimationTest, KeyframeAnimationInterpolatesArrays) {
    auto a = KeyframeAnimation::create("frame");
    a->values = {nlohmann::json::array({0, 0, 10, 10}), nlohmann::json::array({10, 20, 10, 10})};
    EXPECT_EQ(a->valueAt(0.5, nullptr), nlohmann::json::array({5.0, 10.0, 10.0, 10.0}));
    a->calculationMode = CalculationMode::discrete;
    EXPECT_EQ(a->valueAt(0.5, nullptr), nlohmann::json::array({0, 0, 10, 10}));
}

// A screen's view resized outside an animation block, then laid out inside one (the keyboard's
// layout): the autoresized subviews move over the block's duration, not at the resize.
TEST_F(AnimationTest, ALayoutInsideABlockAnimatesTheSubviewsOfAResize) {
    auto controller = ViewController::create();
    showWindow(controller);
    auto root = controller->view();
    auto bottom = View::create({20, 600, 335, 40});
    bottom->setAutoresizingMask(AutoresizingMask::flexibleTopMargin);
    auto fill = View::create(root->bounds());
    fill->setAutoresizingMask(AutoresizingMask::flexibleHeight);
    root->addSubview(fill);
    root->addSubview(bottom);
    pump();

    root->setFrame({0, 0, 375, 467});
    View::animate(0.5, 0, {AnimationCurve::linear, false, false}, [&] { root->layoutIfNeeded(); });
    EXPECT_EQ(bottom->frame(), Rect(20, 400, 335, 40));
    EXPECT_EQ(bottom->layer()->presentationFrame(), Rect(20, 600, 335, 40));
    advance(0.25);
    EXPECT_EQ(bottom->layer()->presentationFrame(), Rect(20, 500, 335, 40));
    EXPECT_EQ(fill->layer()->presentationFrame(), Rect(0, 0, 375, 567));
    advance(0.25);
    EXPECT_EQ(bottom->layer()->presentationFrame(), Rect(20, 400, 335, 40));

    // Resized inside a block, the subviews go along with it.
    View::animate(0.5, 0, {AnimationCurve::linear, false, false}, [&] { root->setFrame({0, 0, 375, 667}); });
    advance(0.25);
    EXPECT_EQ(bottom->layer()->presentationFrame(), Rect(20, 500, 335, 40));
    advance(0.25);

    // With no block the next layout pass moves them at once; a view in no window follows at once.
    root->setFrame({0, 0, 375, 567});
    pump();
    EXPECT_EQ(bottom->layer()->presentationFrame(), Rect(20, 500, 335, 40));
    bottom->removeFromSuperview();
    auto loose = View::create({0, 0, 100, 100});
    loose->addSubview(bottom);
    loose->setFrame({0, 0, 100, 50});
    EXPECT_EQ(bottom->frame(), Rect(20, 450, 335, 40));
}

// What is drawn is the presentation frame: a size change through the bounds shows about the centre.
TEST_F(AnimationTest, ABoundsChangeInABlockShowsOnThePresentationFrame) {
    auto view = View::create({0, 0, 100, 100});
    View::animate(0.5, 0, {AnimationCurve::linear, false, false}, [&] { view->setBounds({0, 0, 200, 100}); });
    EXPECT_EQ(view->frame(), Rect(-50, 0, 200, 100));
    EXPECT_EQ(view->layer()->presentationFrame(), Rect(0, 0, 100, 100));
    advance(0.25);
    EXPECT_EQ(view->layer()->presentationFrame(), Rect(-25, 0, 150, 100));
    advance(0.25);
    EXPECT_EQ(view->layer()->presentationFrame(), Rect(-50, 0, 200, 100));
}

// What is still moving on screen, counted over every layer: until its end, its removal or its layer's end.
TEST_F(AnimationTest, AnimationsInFlightCountUntilTheyEndAreRemovedOrLoseTheirLayer) {
    auto make = [](double duration) {
        auto a = BasicAnimation::create("opacity");
        a->fromValue = 0.0;
        a->toValue = 1.0;
        a->duration = duration;
        a->fillMode = FillMode::forwards;
        a->isRemovedOnCompletion = false;
        return a;
    };
    const int before = Layer::animationsInFlight();
    auto layer = Layer::create();
    layer->addAnimation(make(0.25), "ends");
    layer->addAnimation(make(1), "removed");
    layer->addAnimation(make(1), "replaced");
    layer->addAnimation(make(1), "replaced");
    EXPECT_EQ(Layer::animationsInFlight(), before + 3);
    advance(0.5);
    EXPECT_EQ(Layer::animationsInFlight(), before + 2); // kept after its end, but no longer moving
    layer->removeAnimation("removed");
    EXPECT_EQ(Layer::animationsInFlight(), before + 1);
    {
        auto gone = Layer::create();
        gone->addAnimation(make(1), "x");
        EXPECT_EQ(Layer::animationsInFlight(), before + 2);
    }
    EXPECT_EQ(Layer::animationsInFlight(), before + 1);
    layer->removeAllAnimations();
    EXPECT_EQ(Layer::animationsInFlight(), before);
    advance(2);
    EXPECT_EQ(Layer::animationsInFlight(), before);
}
