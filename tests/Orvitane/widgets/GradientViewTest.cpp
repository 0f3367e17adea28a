/*
 * Tests GradientView, whose gradient layer takes firstColor and secondColor in that order. A new
 * view starts with two clear colours and the layer's default points and radius. Every colour
 * setter rewrites the layer's colours. setAlpha replaces the alpha of both stored colours rather
 * than the view's own opacity. cornerRadius goes to the layer without touching clipping.
 */
#include "Orvitane/GradientView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::Color;
using Colors = std::vector<Color>;

TEST(GradientViewTest, NewViewShowsClearColoursWithTheLayersDefaults) {
    // Both the plain and the framed constructor must give the same starting layer.
    for (const auto& view : {GradientView::create(), GradientView::create({0, 0, 320, 100})}) {
        auto layer = view->gradientLayer();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->colors(), (Colors{Color::clear(), Color::clear()}));
        EXPECT_EQ(layer->cornerRadius(), 0);
        EXPECT_EQ(layer->startPoint(), (ui::Point{0.5, 0}));
        EXPECT_EQ(layer->endPoint(), (ui::Point{0.5, 1}));
        EXPECT_FALSE(layer->locations());
    }
}

TEST(GradientViewTest, ColoursGoToTheLayerTopFirst) {
    auto view = GradientView::create({0, 0, 100, 40});
    view->setFirstColor(Color::red());
    EXPECT_EQ(view->gradientLayer()->colors(), (Colors{Color::red(), Color::clear()}));
    view->setSecondColor(Color::blue());
    EXPECT_EQ(view->gradientLayer()->colors(), (Colors{Color::red(), Color::blue()}));
    // Setting the same colour again reconfigures the layer all the same.
    view->gradientLayer()->setColors({});
    view->setSecondColor(Color::blue());
    EXPECT_EQ(view->gradientLayer()->colors(), (Colors{Color::red(), Color::blue()}));
}

TEST(GradientViewTest, SetAlphaReplacesBothColoursAlphaAndLeavesTheViewsOwn) {
    auto view = GradientView::create({0, 0, 100, 40});
    view->setFirstColor(Color::red());
    view->setSecondColor(Color::blue());
    view->setAlpha(0.5);
    EXPECT_EQ(view->gradientLayer()->colors(),
              (Colors{Color::red().withAlphaComponent(0.5), Color::blue().withAlphaComponent(0.5)}));
    view->setAlpha(1.0);
    EXPECT_EQ(view->gradientLayer()->colors(), (Colors{Color::red(), Color::blue()}));

    // Colours stored with alpha 0.3 come back with alpha 1 after setAlpha(1.0), while the view's
    // alpha and layer opacity remain 1.
    view->setFirstColor(Color(0.2, 0.4, 0.6, 0.3));
    view->setSecondColor(Color(0.1, 0.1, 0.1, 0.3));
    view->setAlpha(1.0);
    EXPECT_EQ(view->firstColor(), Color(0.2, 0.4, 0.6, 1));
    EXPECT_EQ(view->gradientLayer()->colors(), (Colors{Color(0.2, 0.4, 0.6, 1), Color(0.1, 0.1, 0.1, 1)}));
    EXPECT_EQ(view->alpha(), 1.0);
    EXPECT_FLOAT_EQ(view->layer()->opacity(), 1.0f);
}

TEST(GradientViewTest, CornerRadiusLeavesClippingAsItWas) {
    for (bool clips : {false, true}) {
        auto view = GradientView::create({0, 0, 100, 40});
        view->setClipsToBounds(clips);
        view->setCornerRadius(12);
        EXPECT_EQ(view->cornerRadius(), 12);
        EXPECT_EQ(view->layer()->cornerRadius(), 12);
        EXPECT_EQ(view->clipsToBounds(), clips);
    }
}

} // namespace
