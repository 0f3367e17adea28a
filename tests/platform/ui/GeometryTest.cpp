/*
 * Checks value types and layer helpers without any UI fixture. For rectangles it covers edges,
 * insets, the half-open contains, the short description and the JSON round trip. For colours it
 * covers alpha replacement and the forms storyboards use. It also covers even-odd filling on shape
 * layers and gradient defaults.
 */
#include "platform/ui/Geometry.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(Geometry, EdgesAndInsets) {
    Rect r{10, 20, 300, 50};
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.maxX(), 310);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.maxY(), 70);
    // Insets are given top, left, bottom, right: x moves by 16 and the width becomes 300 - 16 - 10
    // = 274.
    EXPECT_EQ(Rect(0, 0, 300, 50).inset({0, 16, 0, 10}), Rect(16, 0, 274, 50));
    // Insets larger than the rectangle give a negative size, passed on unchanged.
    EXPECT_EQ(Rect(0, 0, 20, 10).inset({8, 15, 8, 15}), Rect(15, 8, -10, -6));
    EXPECT_TRUE(r.contains({10, 20}));
    // The max edges are excluded, so x = 310 is outside.
    EXPECT_FALSE(r.contains({310, 20}));
    // Values are written with at most two decimals: 0.333 becomes 0.33, while 225.5 stays as it
    // is.
    EXPECT_EQ(describe(Rect(75, 221, 225.5, 0.333)), "(75, 221, 225.5, 0.33)");
    EXPECT_EQ(rectFromJson(toJson(r)), r);
    EXPECT_FALSE(rectFromJson(nlohmann::json::array({1, 2, 3})));
}

TEST(Color, AlphaIsReplacedNotMultiplied) {
    Color c = Color(1, 0, 0, 0.3).withAlphaComponent(1.0);
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    EXPECT_EQ(Color::red().withAlphaComponent(0.5).alphaComponent(), 0.5);
    EXPECT_EQ(Color::white(0, 0), Color::clear());
}

TEST(Color, StoryboardForms) {
    struct Case {
        nlohmann::json json;
        std::optional<Color> expected;
    };
    // Accepted forms are a named colour, hex with alpha, a component array with alpha defaulting
    // to 1, and a component object divided by its scale; a bad hex, an unknown name and a bare
    // number all give nullopt.
    const Case cases[] = {
        {"lightGray", Color::lightGray()},
        {"#FF000080", Color(1, 0, 0, 128 / 255.0)},
        {{0, 0.5, 1}, Color(0, 0.5, 1, 1)},
        {{{"red", 30}, {"green", 62}, {"blue", 79}, {"scale", 255}},
         Color(30 / 255.0, 62 / 255.0, 79 / 255.0, 1)},
        {"#GG0000", std::nullopt},
        {"purple-ish", std::nullopt},
        {42, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color::fromJson(c.json), c.expected) << c.json.dump();
}

TEST(ShapeLayer, EvenOddCutOut) {
    // A rounded cut-out inside an outer rectangle: with even-odd the inside of the cut-out is not filled.
    auto path = BezierPath::roundedRect({60, 100, 200, 200}, 20);
    path.append(BezierPath::rect({-320, -568, 960, 1704}));
    auto mask = ShapeLayer::create();
    mask->setFillRule(FillRule::evenOdd);
    mask->setPath(path);
    ASSERT_EQ(mask->path().subPaths().size(), 2u);
    EXPECT_EQ(mask->path().subPaths()[0], (BezierPath::SubPath{{60, 100, 200, 200}, 20}));
    // A point inside both subpaths is left unfilled under even-odd. (61, 101) falls in the
    // cut-out's bounding box but outside its 20-point rounded corner, so only the outer rectangle
    // covers it.
    EXPECT_FALSE(mask->fills({160, 200}));
    EXPECT_TRUE(mask->fills({10, 10}));
    // The rounded corner is outside the cut-out, so it is filled.
    EXPECT_TRUE(mask->fills({61, 101}));
    mask->setFillRule(FillRule::nonZero);
    // Under nonZero the same centre point counts as filled.
    EXPECT_TRUE(mask->fills({160, 200}));
}

TEST(GradientLayer, DefaultsRunTopToBottom) {
    auto g = GradientLayer::create();
    EXPECT_EQ(g->startPoint(), (Point{0.5, 0}));
    EXPECT_EQ(g->endPoint(), (Point{0.5, 1}));
    EXPECT_TRUE(g->colors().empty());
    EXPECT_FALSE(g->locations());
}
