// What the renderer draws of the system's own parts: the keyboard, and bar buttons' images.
#include "platform/render/ScreenRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using ui::Color;
using ui::Rect;

constexpr double scale = 2;

double luminance(const Color& c) {
    return 0.299 * c.redComponent() + 0.587 * c.greenComponent() + 0.114 * c.blueComponent();
}
bool reddish(const Color& c) {
    return c.redComponent() > 0.5 && c.greenComponent() < 0.35 && c.blueComponent() < 0.35;
}
bool bluish(const Color& c) {
    return c.blueComponent() > 0.7 && c.redComponent() < 0.35;
}

// Runs of at least `least` pixels that pass `test` along row y between x0 and x1.
int runs(const ui::Bitmap& b, int y, int x0, int x1, int least,
         const std::function<bool(const Color&)>& test) {
    int count = 0, length = 0;
    for (int x = x0; x <= x1; ++x) {
        bool in = x < x1 && test(b.pixel(x, y));
        if (in) {
            ++length;
        } else {
            count += length >= least;
            length = 0;
        }
    }
    return count;
}

class ScreenContentTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        controller = ui::ViewController::create();
        window = ui::Window::create();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        pump();
    }
    void TearDown() override {
        if (field)
            field->resignFirstResponder();
        ui::Input::rotate(ui::DeviceOrientation::portrait);
        advance(0.5);
        window->setHidden(true);
        ManualClockTest::TearDown();
    }

    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
};

TEST_F(ScreenContentTest, TheKeyboardIsDrawnInItsFrameWithItsKeysAndHidesWhatLiesBelow) {
    struct Case {
        ui::DeviceOrientation orientation;
        ui::KeyboardType type;
        int bottomRowLetterKeys; // the space bar, or the URL keyboard's ". / .com"
    };
    for (auto c : {Case{ui::DeviceOrientation::portrait, ui::KeyboardType::defaultType, 1},
                   Case{ui::DeviceOrientation::landscapeLeft, ui::KeyboardType::URL, 3}}) {
        SCOPED_TRACE(int(c.orientation));
        ui::Input::rotate(c.orientation);
        advance(0.5);
        auto root = controller->view();
        // A red screen with a white-titled button where the keyboard comes: neither may show through it.
        root->setBackgroundColor(Color::red());
        const Rect screen = ui::Screen::main()->bounds();
        auto skip = ui::Button::create(ui::ButtonType::system);
        skip->setFrame({16, screen.height() - 84, 100, 44});
        skip->setTitle(std::string("Skip"), ui::ControlState::normal);
        skip->setTitleColor(Color::white(), ui::ControlState::normal);
        skip->setBackgroundColor(Color{0, 0, 0.9, 1});
        root->addSubview(skip);
        field = ui::TextField::create({20, 40, 200, 40});
        field->setKeyboardType(c.type);
        root->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());

        auto b = ui::ScreenRenderer::renderScreen(scale);
        const Rect frame = ui::Keyboard::shared().frame();
        ASSERT_LE(frame.maxY(), screen.height());
        const int x0 = int(frame.minX() * scale), x1 = int(frame.maxX() * scale);
        const int y0 = int(frame.minY() * scale), y1 = int(frame.maxY() * scale);
        int under = 0, black = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color p = b.pixel(x, y);
                under += reddish(p) || bluish(p);
                black += luminance(p) < 0.05;
            }
        EXPECT_EQ(under, 0) << "what lies below shows through the keyboard";
        // Black is only the letters' ink, a small part of the frame.
        EXPECT_LT(black, (x1 - x0) * (y1 - y0) / 20);

        // Four rows of keys in the lower part of the frame: along the lines of each row clear of the
        // letters, the white keys count 10, 9, 7 and then the bottom row's.
        const int keysTop =
            y0 + int((frame.height() - (screen.width() > screen.height() ? 162 : 216)) * scale);
        const int pitch = (y1 - keysTop) / 4;
        const int expected[] = {10, 9, 7, c.bottomRowLetterKeys};
        for (int row = 0; row < 4; ++row) {
            std::map<int, int> counts; // keys seen on a line -> lines
            int ink = 0;
            for (int y = keysTop + row * pitch; y < keysTop + (row + 1) * pitch; ++y) {
                int n = runs(b, y, x0, x1, 12, [](const Color& p) { return luminance(p) > 0.97; });
                if (n > 0)
                    ++counts[n];
                for (int x = x0; x < x1; ++x)
                    ink += luminance(b.pixel(x, y)) < 0.3;
            }
            auto most = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            ASSERT_NE(most, counts.end()) << "no keys in row " << row;
            EXPECT_EQ(most->first, expected[row]) << "row " << row;
            EXPECT_GT(ink, 100) << "no letters in row " << row;
        }

        // Once the field lets go, the keyboard is gone and the screen beneath shows again.
        field->resignFirstResponder();
        auto after = ui::ScreenRenderer::renderScreen(scale);
        EXPECT_TRUE(reddish(after.pixel((x0 + x1) / 2, y1 - 4)));
        field->removeFromSuperview();
        skip->removeFromSuperview();
        field = nullptr;
    }
}

// The package's images, found by name.
class BarImageTest : public ScreenContentTest {
protected:
    void SetUp() override {
        ScreenContentTest::SetUp();
        ui::Image::setSearchDirectory(ORVI_RESOURCES_DIR);
    }
    void TearDown() override {
        ui::Image::setSearchDirectory({});
        ScreenContentTest::TearDown();
    }
};

TEST_F(BarImageTest, ABarButtonsImageIsTintedUnlessItIsTakenAlwaysOriginal) {
    auto icon = ui::Image::named("Help Icon");
    ASSERT_TRUE(icon) << "the package's help icon";
    auto screen = ui::ViewController::create();
    screen->view()->setBackgroundColor(Color{0.1, 0.1, 0.1, 1});
    auto nav = ui::NavigationController::create(screen);
    // No bar background: the item lies on the dark screen, as on the start screen.
    nav->navigationBar()->setBackgroundImage(ui::Image::create(), ui::BarMetrics::defaultMetrics);
    window->setRootViewController(nav);
    pump();
    // Counts the tinted and the light pixels inside the item on the bar.
    auto look = [&](std::shared_ptr<ui::Image> image) {
        screen->navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::create(image, ui::BarButtonItemStyle::plain, {}));
        nav->navigationBar()->refresh();
        auto item = ui::Input::find("Help Icon");
        EXPECT_TRUE(item);
        auto b = ui::ScreenRenderer::renderScreen(scale);
        const Rect r = item ? item->convert(item->bounds(), window.get()) : Rect{};
        std::pair<int, int> tintedAndLight{0, 0};
        for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
            for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
                Color p = b.pixel(x, y);
                tintedAndLight.first += bluish(p) && p.greenComponent() < 0.6;
                tintedAndLight.second += luminance(p) > 0.9 && !bluish(p);
            }
        return tintedAndLight;
    };
    auto [tintedOriginal, lightOriginal] =
        look(icon->withRenderingMode(ui::ImageRenderingMode::alwaysOriginal));
    EXPECT_EQ(tintedOriginal, 0) << "an always-original image is drawn in its own colours";
    EXPECT_GT(lightOriginal, 100);
    for (auto mode : {ui::ImageRenderingMode::automatic, ui::ImageRenderingMode::alwaysTemplate}) {
        auto [tinted, light] = look(icon->withRenderingMode(mode));
        EXPECT_GT(tinted, 100) << "a bar tints an image that is not always-original: " << int(mode);
        EXPECT_EQ(light, 0) << int(mode);
    }
}

} // namespace
