// The launcher's screens as they are drawn: the status bar, the bar titles and the help icon stand out
// from the dark screens they lie on.
#include "platform/render/ScreenRenderer.h"
#include "platform/ui/Label.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::Color;
using ui::Rect;

// Screens are rendered at twice their point size, so rectangles in points are multiplied by this
// to get pixels; the 375×20 status bar covers 750×40 pixels.
constexpr double scale = 2;

// Weighted luma of the colour's components, so white gives 1 and black gives 0.
double luminance(const Color& c) {
    return 0.299 * c.redComponent() + 0.587 * c.greenComponent() + 0.114 * c.blueComponent();
}

struct Ink {
    int light = 0;  // near white
    int dark = 0;   // near black
    int tinted = 0; // the system's blue
};

// Counts the pixels of r in each class; a pixel may fall in no class, and one that is both bright
// and blue counts as light and as tinted.
Ink inkIn(const ui::Bitmap& b, const Rect& r) {
    Ink ink;
    for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
        for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
            Color p = b.pixel(x, y);
            ink.light += luminance(p) > 0.85;
            ink.dark += luminance(p) < 0.08;
            // Strongly blue with low red and green, the mark of the system tint.
            ink.tinted += p.blueComponent() > 0.8 && p.redComponent() < 0.3 && p.greenComponent() < 0.6;
        }
    return ink;
}

class ScreenContrastTest : public launchertest::LauncherTest {
protected:
    // Marking the tutorial as seen makes the launch land on the start screen inside a navigation
    // controller.
    void startAtTheStartScreen() {
        fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
        ASSERT_TRUE(launch());
        advance(1);
        nav = rootAs<ui::NavigationController>();
        ASSERT_TRUE(nav);
    }
    // The label of the navigation bar that shows `title`, in the window's coordinates.
    std::optional<Rect> barTitle(const std::string& title) {
        for (const auto& v : nav->navigationBar()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && label->text() == title)
                return label->convert(label->bounds(), window().get());
        return std::nullopt;
    }

    std::shared_ptr<ui::NavigationController> nav;
};

} // namespace

TEST_F(ScreenContrastTest, TheStatusBarIsLightOnTheLaunchersDarkScreensFromTheStart) {
    startAtTheStartScreen();
    const Rect statusBar{0, 0, 375, 20};
    auto ink = inkIn(ui::ScreenRenderer::renderScreen(scale), statusBar);
    EXPECT_GT(ink.light, 100) << "the start screen's status bar";
    // Not a single near-black pixel is allowed in the bar.
    EXPECT_EQ(ink.dark, 0);

    ASSERT_TRUE(ui::Input::tap("open_app_button"));
    advance(1);
    ink = inkIn(ui::ScreenRenderer::renderScreen(scale), statusBar);
    EXPECT_GT(ink.light, 100) << "the open-an-app screen's status bar";
}

TEST_F(ScreenContrastTest, TheBarTitlesOfAboutAndSampleAppsAreWhite) {
    startAtTheStartScreen();
    struct Case {
        std::function<bool()> open;
        std::string title;
    };
    // Each case goes back with BackButton, so the next case starts again from the start screen.
    for (const auto& c : {Case{[] { return ui::Input::tapRightBarButton(); }, "About"},
                          Case{[] { return ui::Input::tap("sample_apps_button"); }, "Sample Apps"}}) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(c.open());
        advance(1);
        auto title = barTitle(c.title);
        ASSERT_TRUE(title);
        auto ink = inkIn(ui::ScreenRenderer::renderScreen(scale), *title);
        EXPECT_GT(ink.light, 50);
        EXPECT_EQ(ink.dark, 0);
        ASSERT_TRUE(ui::Input::tap("BackButton"));
        advance(1);
    }
}

TEST_F(ScreenContrastTest, TheHelpIconKeepsItsOwnColoursOnTheStartScreen) {
    startAtTheStartScreen();
    auto item = ui::Input::find("Help Icon");
    ASSERT_TRUE(item);
    auto ink = inkIn(ui::ScreenRenderer::renderScreen(scale), item->convert(item->bounds(), window().get()));
    // No tinted pixels means the icon is drawn in its own colours rather than recoloured with the
    // tint.
    EXPECT_EQ(ink.tinted, 0) << "tinted system blue";
    EXPECT_GT(ink.light, 100) << "the icon's own white";
}
