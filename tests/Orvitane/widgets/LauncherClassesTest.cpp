/*
 * Tests registerLauncherClasses. SetUp registers twice to show that a repeat is harmless. After
 * registration, storyboards make the launcher widgets by class name and set their properties from
 * JSON keys. setValueForKey refuses a value of the wrong kind and keeps the old one. A storyboard
 * with a bad value ends the process with a message naming the key.
 */
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/GradientView.h"
#include "Orvitane/PaddingTextField.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace {

class LauncherClassesTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        registerLauncherClasses();
        registerLauncherClasses();
    }

    // Looks only at the direct children of root. Returns null when no child has the id or the
    // match is not a T.
    template <class T> static std::shared_ptr<T> subview(const ui::View& root, const std::string& id) {
        for (const auto& v : root.subviews())
            if (v->accessibilityIdentifier() == id)
                return std::dynamic_pointer_cast<T>(v);
        return nullptr;
    }
};

TEST_F(LauncherClassesTest, StoryboardsMakeTheWidgetsByNameWithTheirProperties) {
    std::string error;
    auto board = ui::Storyboard::fromJson("Widgets", nlohmann::json::parse(R"({
        "initialScene": "nav",
        "scenes": [
          {"id": "nav", "class": "SwipeBackNavigationController", "rootViewController": "open"},
          {"id": "open", "class": "ViewController",
           "view": {"subviews": [
             {"class": "GradientView", "accessibilityIdentifier": "background", "frame": [0, 0, 320, 568],
              "firstColor": "#FF0000", "secondColor": [0, 0, 1, 0.5], "cornerRadius": 12},
             {"class": "QRMaskView", "accessibilityIdentifier": "mask", "frame": [0, 0, 320, 568],
              "backgroundColor": [0, 0, 0, 0.6]},
             {"class": "PaddingTextField", "accessibilityIdentifier": "address", "frame": [10, 400, 300, 50],
              "paddingLeft": 16, "paddingRight": 10, "placeholder": "Address"},
             {"class": "RoundedCornersUIButton", "accessibilityIdentifier": "go", "frame": [10, 470, 300, 44],
              "title": "Go"}]}}]})"),
                                          &error);
    ASSERT_TRUE(board) << error;
    auto nav =
        std::dynamic_pointer_cast<SwipeBackNavigationController>(board->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto root = nav->viewControllers().front()->view();

    auto gradient = subview<GradientView>(*root, "background");
    ASSERT_TRUE(gradient);
    // A hex string and an RGBA array both parse as colours. valueForKey gives the second back as
    // JSON.
    EXPECT_EQ(gradient->gradientLayer()->colors(),
              (std::vector<ui::Color>{ui::Color::red(), ui::Color(0, 0, 1, 0.5)}));
    EXPECT_EQ(gradient->layer()->cornerRadius(), 12);
    EXPECT_EQ(ui::Color::fromJson(gradient->valueForKey("secondColor").json), ui::Color(0, 0, 1, 0.5));

    auto mask = subview<QRMaskView>(*root, "mask");
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->layer()->mask());

    auto field = subview<PaddingTextField>(*root, "address");
    ASSERT_TRUE(field);
    // The text rect is inset only sideways: x = 16, width 300 − 16 − 10 = 274, full height 50.
    EXPECT_EQ(field->textRect(field->bounds()), (ui::Rect{16, 0, 274, 50}));
    EXPECT_EQ(field->valueForKey("paddingLeft").json, 16.0);

    auto go = subview<RoundedCornersUIButton>(*root, "go");
    ASSERT_TRUE(go);
    // The radius is half the 44-point height, so the button's ends are fully round.
    EXPECT_EQ(go->layer()->cornerRadius(), 22);
}

TEST_F(LauncherClassesTest, ValuesOfTheWrongKindAreRefused) {
    auto gradient = GradientView::create();
    gradient->setFirstColor(ui::Color::red());
    EXPECT_FALSE(gradient->setValueForKey("firstColor", ui::Value(nlohmann::json("no such colour"))));
    EXPECT_FALSE(gradient->setValueForKey("cornerRadius", ui::Value(nlohmann::json("round"))));
    EXPECT_EQ(gradient->firstColor(), ui::Color::red());
    // A colour name such as "blue" is accepted, while an unknown name was refused above.
    EXPECT_TRUE(gradient->setValueForKey("secondColor", ui::Value(nlohmann::json("blue"))));
    EXPECT_EQ(gradient->secondColor(), ui::Color::blue());

    auto field = PaddingTextField::create();
    // A string for a numeric padding is refused; the number 3 is taken.
    EXPECT_FALSE(field->setValueForKey("paddingTop", ui::Value(nlohmann::json("wide"))));
    EXPECT_TRUE(field->setValueForKey("paddingTop", ui::Value(nlohmann::json(3))));
    EXPECT_EQ(field->paddingTop(), 3);
}

TEST_F(LauncherClassesTest, ABadValueInAStoryboardEndsTheProgramNamingIt) {
    registerLauncherClasses();
    auto board =
        ui::Storyboard::fromJson("BadWidgets", nlohmann::json::parse(R"({"initialScene": "a", "scenes": [
        {"id": "a", "class": "ViewController",
         "view": {"subviews": [{"class": "GradientView", "firstColor": "sunset"}]}}]})"));
    ASSERT_TRUE(board);
    // Loading the view applies the bad colour. The process must die with output containing the key
    // "firstColor".
    EXPECT_DEATH(board->instantiateInitialViewController()->view(), "firstColor");
}

} // namespace
