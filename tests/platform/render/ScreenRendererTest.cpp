/*
 * Renders the key window, or single views, to bitmaps through ScreenRenderer and checks chosen
 * pixels. The checks cover screen size per scale and orientation, PNG output, hiding and opacity,
 * group blending, corners, borders and masks, the app's gradient and scanner views, where text
 * lands in alerts, labels, buttons, bars and fields, and the status bar style. The fixture puts a
 * white root view in a visible key window, so a pixel no test view draws reads white. advance and
 * pump from ManualClockTest move animations, rotations and presentations to a known state before
 * each render.
 */
#include "platform/render/ScreenRenderer.h"
#include "Orvitane/GradientView.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/QRView.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <fstream>

namespace {

using ui::Color;
using ui::Rect;

// Weighted brightness from 0 (black) to 1 (white) using the 0.299/0.587/0.114 weights, so pure
// green counts far brighter than pure blue.
double luminance(const Color& c) {
    return 0.299 * c.redComponent() + 0.587 * c.greenComponent() + 0.114 * c.blueComponent();
}

// All four channels, alpha included, must each lie within the tolerance, so a half-transparent
// pixel never matches an opaque colour.
bool near(const Color& a, const Color& b, double tolerance = 0.02) {
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance &&
           std::abs(a.greenComponent() - b.greenComponent()) <= tolerance &&
           std::abs(a.blueComponent() - b.blueComponent()) <= tolerance &&
           std::abs(a.alphaComponent() - b.alphaComponent()) <= tolerance;
}

std::string describe(const Color& c) {
    return c.describe();
}

// The pixel at the centre of a point of the screen, at the scale drawn.
Color at(const ui::Bitmap& b, double x, double y, double scale) {
    // Flooring picks the pixel at the top-left of a point: at scale 2, point (21, 101) reads pixel
    // (42, 202).
    return b.pixel(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

// A screen with a white view filling the key window.
class ScreenRendererTest : public support::ManualClockTest {
protected:
    // The background is set after the window is made key and visible, and pump then lets layout
    // settle before any test renders.
    void SetUp() override {
        ManualClockTest::SetUp();
        controller = ui::ViewController::create();
        window = ui::Window::create();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        root()->setBackgroundColor(Color::white());
        pump();
    }
    void TearDown() override {
        window->setHidden(true);
        ManualClockTest::TearDown();
    }
    std::shared_ptr<ui::View> root() { return controller->view(); }
    // A nullopt colour leaves the view without a background, so it adds no paint of its own.
    std::shared_ptr<ui::View> addView(Rect frame, std::optional<Color> color) {
        auto v = ui::View::create(frame);
        v->setBackgroundColor(color);
        root()->addSubview(v);
        return v;
    }

    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::Window> window;
};

TEST_F(ScreenRendererTest, ThePortraitPhoneIs750By1334AtScale2AndTurnsWithTheDevice) {
    struct Case {
        double scale;
        int width, height;
    };
    // The screen is 375 by 667 points times the scale, so scale 3 gives 1125 by 2001 pixels.
    for (auto c : {Case{1, 375, 667}, Case{2, 750, 1334}, Case{3, 1125, 2001}}) {
        auto b = ui::ScreenRenderer::renderScreen(c.scale);
        EXPECT_EQ(b.width(), c.width) << c.scale;
        EXPECT_EQ(b.height(), c.height) << c.scale;
    }
    // advance lets the rotation finish, after which width and height swap.
    ui::Input::rotate(ui::DeviceOrientation::landscapeLeft);
    advance(0.5);
    auto landscape = ui::ScreenRenderer::renderScreen(2);
    EXPECT_EQ(landscape.width(), 1334);
    EXPECT_EQ(landscape.height(), 750);
    // The window turned with the screen: white to the far corner.
    EXPECT_TRUE(near(landscape.pixel(1330, 740), Color::white())) << describe(landscape.pixel(1330, 740));
    // Portrait is restored so later tests in the process start upright.
    ui::Input::rotate(ui::DeviceOrientation::portrait);
    advance(0.5);
}

TEST_F(ScreenRendererTest, WritesThePictureAsAPngFile) {
    support::TempContainer container;
    addView({0, 100, 375, 100}, Color::red());
    const std::string path = container.root() + "/screen.png";
    std::string error;
    // The file written at scale 2 must be readable by cairo and have the screen's pixel size.
    ASSERT_TRUE(ui::ScreenRenderer::writeScreenshot(path, 2, &error)) << error;
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 750);
    EXPECT_EQ(cairo_image_surface_get_height(read), 1334);
    cairo_surface_destroy(read);
    // A folder that does not exist makes the write return false, and the error text names the
    // path.
    EXPECT_FALSE(ui::ScreenRenderer::writeScreenshot(container.root() + "/no/such/folder/x.png", 2, &error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
}

TEST_F(ScreenRendererTest, HiddenAndTransparentViewsDrawNothing) {
    auto hidden = addView({20, 100, 100, 100}, Color::red());
    hidden->setHidden(true);
    auto transparent = addView({20, 300, 100, 100}, Color::red());
    transparent->setAlpha(0);
    // A child of a hidden view stays unseen whatever its own state.
    auto child = ui::View::create({10, 10, 50, 50});
    child->setBackgroundColor(Color::blue());
    hidden->addSubview(child);
    auto b = ui::ScreenRenderer::renderScreen(2);
    // The three points lie in the hidden view, in its child (screen 30..80 by 110..160), and in
    // the alpha-zero view.
    for (auto p : {ui::Point{70, 150}, ui::Point{40, 130}, ui::Point{70, 350}})
        EXPECT_TRUE(near(at(b, p.x, p.y, 2), Color::white())) << describe(at(b, p.x, p.y, 2));
}

TEST_F(ScreenRendererTest, AHalfTransparentSubTreeIsBlendedOnceAsAWhole) {
    // The group has no background, so at half opacity only its two children are seen. Blue fills
    // it, and red covers its right half.
    auto group = addView({50, 100, 200, 100}, std::nullopt);
    group->setAlpha(0.5);
    auto under = ui::View::create({0, 0, 200, 100});
    under->setBackgroundColor(Color::blue());
    auto over = ui::View::create({100, 0, 100, 100});
    over->setBackgroundColor(Color::red());
    group->addSubview(under);
    group->addSubview(over);
    auto b = ui::ScreenRenderer::renderScreen(2);
    // Composed first, then laid on white at half: the red hides the blue beneath it entirely. Blending
    // each layer on its own would let the blue show through the red.
    EXPECT_TRUE(near(at(b, 225, 150, 2), Color{1, 0.5, 0.5, 1})) << describe(at(b, 225, 150, 2));
    // Point (100, 150) is group-local (50, 50), blue only: (0.5, 0.5, 1).
    EXPECT_TRUE(near(at(b, 100, 150, 2), Color{0.5, 0.5, 1, 1})) << describe(at(b, 100, 150, 2));
}

TEST_F(ScreenRendererTest, OpacityShownIsThePresentationValueAtTheClocksTime) {
    auto v = addView({50, 100, 100, 100}, Color::black());
    // Fades from 1 to 0 over one second. Halfway through, the shown opacity must lie strictly
    // between the ends for the check to mean anything.
    ui::View::animate(1.0, [&] { v->setAlpha(0); });
    advance(0.5);
    const double shown = v->layer()->presentationOpacity();
    ASSERT_GT(shown, 0.05);
    ASSERT_LT(shown, 0.95);
    auto b = ui::ScreenRenderer::renderScreen(1);
    // Black at opacity s over white has luminance 1 - s, so the render follows the layer's
    // presentation value, not the model value 0.
    EXPECT_NEAR(luminance(at(b, 100, 150, 1)), 1 - shown, 0.02);
    advance(1);
    // Once the animation has ended, the view is fully transparent and the white shows.
    EXPECT_TRUE(near(at(ui::ScreenRenderer::renderScreen(1), 100, 150, 1), Color::white()));
}

TEST_F(ScreenRendererTest, RoundedCornersAreClearAtTheCornerAndClipWhatTheyHold) {
    auto rounded = ui::View::create({0, 0, 100, 100});
    rounded->setBackgroundColor(Color::red());
    rounded->layer()->setCornerRadius(30);
    // renderView draws the view alone, so pixels it does not cover keep alpha 0.
    auto b = ui::ScreenRenderer::renderView(*rounded, 1);
    EXPECT_EQ(b.pixel(1, 1).alphaComponent(), 0);
    EXPECT_EQ(b.pixel(98, 98).alphaComponent(), 0);
    EXPECT_TRUE(near(b.pixel(50, 50), Color::red()));
    // (50, 1) sits on the straight top edge, away from the corners that the radius of 30 cuts off.
    EXPECT_TRUE(near(b.pixel(50, 1), Color::red()));

    // A child filling the view shows in the corner until the view clips to its rounded bounds.
    auto child = ui::View::create({0, 0, 100, 100});
    child->setBackgroundColor(Color::blue());
    rounded->addSubview(child);
    // Without clipping, the square child fills the corner the parent's radius left clear.
    EXPECT_TRUE(near(ui::ScreenRenderer::renderView(*rounded, 1).pixel(1, 1), Color::blue()));
    rounded->setClipsToBounds(true);
    auto clipped = ui::ScreenRenderer::renderView(*rounded, 1);
    EXPECT_EQ(clipped.pixel(1, 1).alphaComponent(), 0);
    EXPECT_TRUE(near(clipped.pixel(50, 50), Color::blue()));
}

TEST_F(ScreenRendererTest, ABorderIsDrawnInsideTheEdge) {
    auto v = ui::View::create({0, 0, 100, 60});
    v->setBackgroundColor(Color::white());
    v->layer()->setBorderWidth(4);
    v->layer()->setBorderColor(Color::blue());
    auto b = ui::ScreenRenderer::renderView(*v, 1);
    // (1, 30) and (50, 58) lie within 4 points of an edge, while (50, 30) is interior and keeps
    // the background.
    EXPECT_TRUE(near(b.pixel(1, 30), Color::blue()));
    EXPECT_TRUE(near(b.pixel(50, 58), Color::blue()));
    EXPECT_TRUE(near(b.pixel(50, 30), Color::white()));
}

TEST_F(ScreenRendererTest, TheGradientViewShowsItsFirstColourAtTheTopAndItsSecondAtTheBottom) {
    auto gradient = GradientView::create({0, 0, 100, 200});
    gradient->setFirstColor(Color::red());
    gradient->setSecondColor(Color::blue());
    // At scale 2 the 100 by 200 view is 200 by 400 pixels. Rows 0 and 399 are the ends, and row
    // 200 is the even mix (0.5, 0, 0.5).
    auto b = ui::ScreenRenderer::renderView(*gradient, 2);
    EXPECT_TRUE(near(b.pixel(100, 0), Color::red(), 0.03)) << describe(b.pixel(100, 0));
    EXPECT_TRUE(near(b.pixel(100, 399), Color::blue(), 0.03)) << describe(b.pixel(100, 399));
    EXPECT_TRUE(near(b.pixel(100, 200), Color{0.5, 0, 0.5, 1}, 0.03)) << describe(b.pixel(100, 200));

    // The corner radius rounds the gradient too, and setAlpha fades both colours.
    gradient->setCornerRadius(20);
    gradient->setAlpha(0.5);
    auto faded = ui::ScreenRenderer::renderView(*gradient, 2);
    EXPECT_EQ(faded.pixel(1, 1).alphaComponent(), 0);
    // Near the top middle, the half alpha shows as alpha 0.5, while the rounded corner pixel stays
    // empty.
    EXPECT_NEAR(faded.pixel(100, 2).alphaComponent(), 0.5, 0.02);
}

// The open-an-app screen's make-up: the camera preview filling the screen, the dimmed overlay over it
// with its cut-out.
TEST_F(ScreenRendererTest, TheScannerMaskIsDarkOutsideAndClearInsideTheCutOutWhereThePictureShows) {
    // The camera picture has the screen's pixel size at scale 2. The code covers pixels 75..675 by
    // 367..967, which contains the cut-out's pixels 150..600 by 442..892.
    auto qr =
        support::QrPicture::code("{\"url\":\"http://127.0.0.1:8080\"}", 600).placedOn(750, 1334, 75, 367);
    auto picture = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    ASSERT_TRUE(picture);
    // The default video device now delivers this picture to whatever is scanning.
    av::CaptureDevice::defaultDevice(av::MediaType::video)->present(*picture);

    auto scanner = QRView::create({0, 0, 375, 667});
    root()->addSubview(scanner);
    scanner->startScanning();
    auto mask = QRMaskView::create({0, 0, 375, 667});
    mask->setBackgroundColor(Color::black().withAlphaComponent(0.6));
    root()->addSubview(mask);
    const Rect cutOut{75, 221, 225, 225};
    // The overlay is dimmed everywhere except this rectangle, in points.
    mask->mask(cutOut);
    pump();

    auto b = ui::ScreenRenderer::renderScreen(2);
    // Outside: white paper under the overlay is dimmed to 40 %.
    for (auto p : {ui::Point{30, 100}, ui::Point{340, 600}, ui::Point{187, 150}, ui::Point{187, 500}})
        EXPECT_NEAR(luminance(at(b, p.x, p.y, 2)), 0.4, 0.03) << describe(at(b, p.x, p.y, 2));
    // Inside: the code itself, black modules and white ones, undimmed.
    double darkest = 1, lightest = 0;
    // Sampling stays 25 points inside each cut-out edge, clear of its border.
    for (double y = cutOut.minY() + 25; y < cutOut.maxY() - 25; y += 1)
        for (double x = cutOut.minX() + 25; x < cutOut.maxX() - 25; x += 1) {
            double l = luminance(at(b, x, y, 2));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    EXPECT_LT(darkest, 0.05);
    EXPECT_GT(lightest, 0.95);

    // A stopped camera shows no picture: only the overlay over the white screen remains.
    scanner->stopScanning();
    auto stopped = ui::ScreenRenderer::renderScreen(2);
    // (187, 333) is inside the cut-out, so with no picture it shows the white root view.
    EXPECT_TRUE(near(at(stopped, 187, 333, 2), Color::white())) << describe(at(stopped, 187, 333, 2));
    // Taking the picture away keeps the shared device from feeding later tests.
    av::CaptureDevice::defaultDevice(av::MediaType::video)->takeAwayPicture();
}

TEST_F(ScreenRendererTest, AnAlertsTitleIsDrawnInsideItsMeasuredBox) {
    auto alert = ui::AlertController::create(std::string("Could not open the app"),
                                             std::string("Could not initialize QR scanning."),
                                             ui::AlertControllerStyle::alert);
    alert->addAction(ui::AlertAction::create(std::string("OK"), ui::AlertActionStyle::cancel));
    controller->present(alert, true);
    advance(0.5);
    std::shared_ptr<ui::Label> title;
    // Walks the whole view tree from the window. If several views had the identifier, the last one
    // visited would win.
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& v) {
        if (v->accessibilityIdentifier() == std::optional<std::string>("alert_title"))
            title = std::dynamic_pointer_cast<ui::Label>(v);
        for (const auto& s : v->subviews())
            find(s);
    };
    find(window);
    ASSERT_TRUE(title);
    // Converting to window coordinates lines the label's frame up with screen pixels at scale 2.
    const Rect frame = title->convert(title->bounds(), window.get());
    const ui::Size text = ui::TextMeasure::size(*title->text(), title->font());
    ASSERT_LE(text.width, frame.width());
    // Centred in the label both ways.
    const Rect box{frame.midX() - text.width / 2, frame.midY() - text.height / 2, text.width, text.height};

    auto b = ui::ScreenRenderer::renderScreen(2);
    int darkInside = 0, darkOutside = 0;
    for (int y = int(frame.minY() * 2); y < int(frame.maxY() * 2); ++y)
        for (int x = int(frame.minX() * 2); x < int(frame.maxX() * 2); ++x) {
            bool dark = luminance(b.pixel(x, y)) < 0.3;
            // Growing the box by one point on each side allows for antialiased edges.
            bool inside = box.insetBy(-1, -1).contains({x / 2.0, y / 2.0});
            (inside ? darkInside : darkOutside) += dark;
        }
    EXPECT_GT(darkInside, 200);
    EXPECT_EQ(darkOutside, 0);
    // Behind the alert the white screen is dimmed.
    EXPECT_LT(luminance(at(b, 10, 600, 2)), 0.7);
}

TEST_F(ScreenRendererTest, ALabelSizedByItsMeasureHoldsAllItsInk) {
    auto label = ui::Label::create();
    label->setText(std::string("Scan the QR code"));
    label->setFontSize(24);
    // The label's natural size must equal the plain text measure at its font, and the frame is set
    // to exactly that.
    const ui::Size size = label->intrinsicContentSize();
    EXPECT_EQ(size, ui::TextMeasure::size("Scan the QR code", ui::Font::systemFont(24)));
    label->setFrame({20, 100, size.width, size.height});
    root()->addSubview(label);
    auto b = ui::ScreenRenderer::renderScreen(2);
    double minX = 1e9, maxX = -1;
    int outside = 0;
    // Rows from pixel 180 (10 points above the label) down to 20 pixels below it.
    for (int y = 180; y < 2 * (100 + size.height) + 20; ++y)
        for (int x = 0; x < 750; ++x)
            if (luminance(b.pixel(x, y)) < 0.5) {
                // A half-point slack on each side allows for antialiasing.
                if (!label->frame().insetBy(-0.5, -0.5).contains({x / 2.0, y / 2.0}))
                    ++outside;
                minX = std::min(minX, x / 2.0);
                maxX = std::max(maxX, x / 2.0);
            }
    EXPECT_EQ(outside, 0);
    // The ink spans the measured width, so a tap on the text's last letters lands in the label.
    EXPECT_GT(maxX - minX, 0.85 * size.width);
}

TEST_F(ScreenRendererTest, AButtonsTitleFitsTheSizeItAsksFor) {
    auto button = ui::Button::create();
    button->setTitle(std::string("Open an app"), ui::ControlState::normal);
    button->setTitleColor(Color::black(), ui::ControlState::normal);
    auto size = button->intrinsicContentSize();
    auto text = ui::TextMeasure::size("Open an app", ui::Font::systemFont(ui::Button::defaultTitleFontSize));
    // The natural width is the title's measured width plus 16 points.
    EXPECT_EQ(size.width, text.width + 16);
    button->setFrame({50, 200, size.width, size.height});
    root()->addSubview(button);
    auto b = ui::ScreenRenderer::renderScreen(2);
    int inside = 0, outside = 0;
    // Scans from 10 points above the button to 10 points below it. Dark ink may only fall inside
    // its frame.
    for (int y = 380; y < 2 * (200 + size.height) + 20; ++y)
        for (int x = 0; x < 750; ++x)
            if (luminance(b.pixel(x, y)) < 0.5)
                (button->frame().contains({x / 2.0, y / 2.0}) ? inside : outside)++;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(ScreenRendererTest, AnImageResourceIsDrawnAtItsFrame) {
    support::TempContainer container;
    // A 10 x 10 green PNG and a grey JPEG in the image folder.
    ui::Bitmap green(10, 10);
    {
        cairo_t* cr = cairo_create(green.surface());
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ASSERT_TRUE(green.writePng(container.root() + "/Swatch.png"));
    // The JPEG is 20 by 20 at grey level 64, which is checked below as luminance 64/255.
    ASSERT_TRUE(support::QrPicture::blank(20, 20, 64).writeJpeg(container.root() + "/Grey.jpg"));
    // With this search directory set, Image::named finds these files by name without an extension.
    ui::Image::setSearchDirectory(container.root());

    auto png = ui::ImageView::create(ui::Image::named("Swatch"));
    png->setFrame({20, 100, 40, 30});
    root()->addSubview(png);
    auto jpeg = ui::ImageView::create(ui::Image::named("Grey"));
    jpeg->setFrame({100, 100, 20, 20});
    root()->addSubview(jpeg);
    auto b = ui::ScreenRenderer::renderScreen(2);
    // (21, 101) and (59, 129) lie just inside the 40 by 30 frame at (20, 100), while (61, 115) and
    // (40, 131) lie just outside it.
    EXPECT_TRUE(near(at(b, 21, 101, 2), Color::green())) << describe(at(b, 21, 101, 2));
    EXPECT_TRUE(near(at(b, 59, 129, 2), Color::green())) << describe(at(b, 59, 129, 2));
    EXPECT_TRUE(near(at(b, 61, 115, 2), Color::white()));
    EXPECT_TRUE(near(at(b, 40, 131, 2), Color::white()));
    EXPECT_NEAR(luminance(at(b, 110, 110, 2)), 64.0 / 255, 0.03);

    // A template image shows its shape in the tint colour.
    png->setImage(ui::Image::named("Swatch")->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
    png->setTintColor(Color::red());
    EXPECT_TRUE(near(at(ui::ScreenRenderer::renderScreen(2), 40, 115, 2), Color::red()));

    // An image that is no picture draws nothing and fails nothing.
    support::TempContainer::write(container.root() + "/Broken.png", "not a picture");
    png->setImage(ui::Image::named("Broken"));
    EXPECT_TRUE(near(at(ui::ScreenRenderer::renderScreen(2), 40, 115, 2), Color::white()));
    // The search directory is reset for later tests.
    ui::Image::setSearchDirectory({});
}

TEST_F(ScreenRendererTest, AnEvenOddShapeMaskShowsTheLayerOnlyWhereItIsFilled) {
    auto v = ui::View::create({0, 0, 100, 100});
    v->setBackgroundColor(Color::red());
    auto shape = ui::ShapeLayer::create();
    // Two rectangles in one path, the inner one inside the outer.
    auto path = ui::BezierPath::rect({25, 25, 50, 50});
    path.append(ui::BezierPath::rect({0, 0, 100, 100}));
    shape->setPath(path);
    shape->setFillRule(ui::FillRule::evenOdd);
    v->layer()->setMask(shape);
    auto b = ui::ScreenRenderer::renderView(*v, 1);
    // Under even-odd, the ring between the rectangles is filled and the inner square is not, so
    // (10, 10) is red and (50, 50) is empty.
    EXPECT_TRUE(near(b.pixel(10, 10), Color::red()));
    EXPECT_EQ(b.pixel(50, 50).alphaComponent(), 0);
    // Under the non-zero rule the inner square is filled as well.
    shape->setFillRule(ui::FillRule::nonZero);
    EXPECT_TRUE(near(ui::ScreenRenderer::renderView(*v, 1).pixel(50, 50), Color::red()));
}

TEST_F(ScreenRendererTest, TheStatusBarFollowsTheApplicationsStyle) {
    root()->setBackgroundColor(Color{0.2, 0.4, 0.6, 1});
    // Returns the lowest and highest luminance over the top 40 pixel rows (20 points) at scale 2.
    auto darkest = [](const ui::Bitmap& b) {
        double d = 1, l = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 750; ++x) {
                d = std::min(d, luminance(b.pixel(x, y)));
                l = std::max(l, luminance(b.pixel(x, y)));
            }
        return std::pair{d, l};
    };
    auto [dark, light] = darkest(ui::ScreenRenderer::renderScreen(2));
    // The default style draws dark content, and nothing over the mid-blue background is light.
    EXPECT_LT(dark, 0.1);
    EXPECT_LT(light, 0.5);
    ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::lightContent);
    std::tie(dark, light) = darkest(ui::ScreenRenderer::renderScreen(2));
    // lightContent has nothing darker than 0.3 and something brighter than 0.9.
    EXPECT_GT(dark, 0.3);
    EXPECT_GT(light, 0.9);
    // The default style is restored, since the application is shared by later tests.
    ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::defaultStyle);
}

} // namespace

namespace {

// A data source with three rows in every section, labelled Row 0, Row 1 and Row 2.
class Rows : public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath& p) override {
        auto c = ui::TableViewCell::create();
        c->textLabel()->setText("Row " + std::to_string(p.row));
        return c;
    }
};

TEST_F(ScreenRendererTest, ANavigationBarShowsItsTitleAndItemsWhereTheyAreTapped) {
    auto list = ui::ViewController::create();
    list->setTitle(std::string("Sample apps"));
    list->view()->setBackgroundColor(Color::white());
    list->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::create(std::string("Done"), ui::BarButtonItemStyle::plain, {}));
    auto table = ui::TableView::create({0, 64, 375, 300});
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    list->view()->addSubview(table);
    // The list is pushed onto a placeholder root without animation. Pumping after each step lets
    // the bar lay out its title and item.
    auto nav = ui::NavigationController::create(ui::ViewController::create());
    window->setRootViewController(nav);
    pump();
    nav->pushViewController(list, false);
    pump();

    auto b = ui::ScreenRenderer::renderScreen(2);
    auto bar = nav->navigationBar();
    std::shared_ptr<ui::View> done;
    // Only the bar's direct subviews are searched, matched by visible text.
    for (const auto& v : bar->subviews())
        if (v->visibleText() == std::optional<std::string>("Done"))
            done = v;
    ASSERT_TRUE(done);
    const Rect item = done->convert(done->bounds(), window.get());
    // The tappable item must be at least as wide as "Done" measured at 17 points.
    EXPECT_GE(item.width(), ui::TextMeasure::size("Done", ui::Font::systemFont(17)).width);
    // Tinted ink in the item and nowhere else along its row.
    int inside = 0, outside = 0, title = 0;
    for (int y = int(item.minY() * 2); y < int(item.maxY() * 2); ++y)
        for (int x = 0; x < 750; ++x) {
            Color c = b.pixel(x, y);
            bool tinted = c.blueComponent() > 0.8 && c.redComponent() < 0.4;
            bool inItem = item.contains({x / 2.0, y / 2.0});
            // Tinted ink is counted only in the right half (x > 375 pixels), where the item sits.
            // The title's dark ink is counted in the middle band from 250 to 500 pixels.
            if (tinted && x > 375)
                (inItem ? inside : outside)++;
            title += luminance(c) < 0.2 && x > 250 && x < 500;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(title, 100);
    // The rows' texts below the bar.
    auto rowInk = 0;
    // Pixel rows 128..216 are points 64..108, just below the bar where the table begins, across
    // its left 100 points.
    for (int y = 2 * 64; y < 2 * 108; ++y)
        for (int x = 0; x < 200; ++x)
            rowInk += luminance(b.pixel(x, y)) < 0.3;
    EXPECT_GT(rowInk, 50);
}

} // namespace

// Spaces between two runs of ink: the field shows the run at the start when idle (then "…"), and the
// run at the end, where the caret is, while it is being typed into.
TEST_F(ScreenRendererTest, ALongTextShowsItsEndWhileTheFieldIsEditedAndItsStartOtherwise) {
    auto field = ui::TextField::create({20, 100, 200, 40});
    // Four M's, 80 spaces and four M's, far wider than the 200 point field, so only one run fits
    // at a time.
    field->setText("MMMM" + std::string(80, ' ') + "MMMM");
    root()->addSubview(field);
    // Counts dark samples every half point across a span of x and across the field's height from
    // 105 to 135.
    auto darkIn = [](const ui::Bitmap& b, double fromX, double toX) {
        int dark = 0;
        for (double x = fromX; x < toX; x += 0.5)
            for (double y = 105; y < 135; y += 0.5)
                dark += luminance(at(b, x, y, 2)) < 0.5;
        return dark;
    };
    auto idle = ui::ScreenRenderer::renderScreen(2);
    // While idle, the start run shows at the field's left, and little ink falls near its right
    // end.
    EXPECT_GT(darkIn(idle, 20, 70), 50);
    EXPECT_LT(darkIn(idle, 150, 210), 50);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto editing = ui::ScreenRenderer::renderScreen(2);
    // While editing, the start has scrolled out entirely and the end run shows at the right.
    EXPECT_EQ(darkIn(editing, 20, 70), 0);
    EXPECT_GT(darkIn(editing, 150, 210), 50);
}
