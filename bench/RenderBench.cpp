// Draws the open-an-app screen (camera preview with a QR picture held up, the dimmed mask with its
// cut-out, the address field, labels, switches and buttons) at scale 2 and writes it as a PNG, and
// compares with the floor: cairo filling a picture of the same size and writing it as a PNG.
//
//   build/default/bench/bench_render [ROUNDS] [PNG to keep the last picture in]
#include "Orvitane/PaddingTextField.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/QRView.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/ScreenRenderer.h"
#include "tests/support/QrPicture.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::shared_ptr<ui::Label> label(const std::string& text, ui::Rect frame, double size, ui::Color color) {
    auto l = ui::Label::create(frame);
    l->setText(text);
    l->setFontSize(size);
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::center);
    return l;
}

// The screen as the launcher lays it out: what the renderer has to draw on the real one.
std::shared_ptr<ui::Window> openAppScreen() {
    auto qr =
        support::QrPicture::code("{\"url\":\"http://127.0.0.1:8080\"}", 640).placedOn(720, 1280, 40, 300);
    auto picture = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    av::CaptureDevice::defaultDevice(av::MediaType::video)->present(*picture);

    auto controller = ui::ViewController::create();
    auto root = controller->view();
    root->setBackgroundColor(ui::Color::black());
    auto scanner = QRView::create({0, 0, 375, 667});
    root->addSubview(scanner);
    scanner->startScanning();
    auto mask = QRMaskView::create({0, 0, 375, 667});
    mask->setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
    root->addSubview(mask);
    mask->mask({75, 175, 225, 225});

    auto hint = ui::View::create({0, 100, 375, 60});
    hint->addSubview(label("Scan the QR code of your app", {16, 0, 343, 30}, 18, ui::Color::white()));
    hint->addSubview(label("or type its address below", {16, 30, 343, 24}, 14, ui::Color::white(0.8, 1)));
    root->addSubview(hint);

    auto access = ui::View::create({16, 430, 343, 60});
    auto field = PaddingTextField::create({0, 0, 260, 50});
    field->setPaddingLeft(16);
    field->setPaddingRight(10);
    field->setBackgroundColor(ui::Color::white());
    field->layer()->setCornerRadius(25);
    field->setAttributedPlaceholder(
        ui::AttributedString{"exp://192.168.1.20:8080", ui::Color::lightGray(), std::nullopt, std::nullopt});
    access->addSubview(field);
    auto go = RoundedCornersUIButton::create({270, 3, 73, 44});
    go->setBackgroundColor(ui::Color{0.35, 0.2, 0.85, 1});
    go->setTitle(std::string("Go"), ui::ControlState::normal);
    go->setTitleColor(ui::Color::white(), ui::ControlState::normal);
    access->addSubview(go);
    root->addSubview(access);

    auto rows = ui::View::create({16, 520, 343, 90});
    rows->setBackgroundColor(ui::Color::white(1, 0.12));
    rows->layer()->setCornerRadius(12);
    const char* names[] = {"Clear data on launch", "Developer mode"};
    for (int i = 0; i < 2; ++i) {
        auto name = label(names[i], {12, 8.0 + 42 * i, 240, 31}, 16, ui::Color::white());
        name->setTextAlignment(ui::TextAlignment::left);
        rows->addSubview(name);
        auto toggle = ui::Switch::create({280, 8.0 + 42 * i, 51, 31});
        toggle->setOn(i == 1);
        rows->addSubview(toggle);
    }
    root->addSubview(rows);

    auto help = ui::Button::create(ui::ButtonType::system);
    help->setFrame({16, 620, 343, 34});
    help->setTitle(std::string("Where do I find the code?"), ui::ControlState::normal);
    help->setTitleColor(ui::Color::white(), ui::ControlState::normal);
    root->addSubview(help);

    auto window = ui::Window::create();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    fnd::RunLoop::main()->runUntilIdle();
    return window;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string keep = argc > 2 ? argv[2] : "";
    const auto path = (std::filesystem::temp_directory_path() / "orvi-bench-render.png").string();
    auto window = openAppScreen();
    const double scale = 2;
    const auto screen = ui::Screen::main()->bounds();
    const int width = int(screen.width() * scale), height = int(screen.height() * scale);

    // One of each first, so that fonts, the picture and the PNG writer are warm.
    ui::ScreenRenderer::writeScreenshot(path, scale);
    std::vector<double> rendered, floor, drawOnly;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
        floor.push_back(ms(Clock::now() - start));

        start = Clock::now();
        if (!ui::ScreenRenderer::writeScreenshot(path, scale)) {
            std::fprintf(stderr, "bench_render: cannot write %s\n", path.c_str());
            return 1;
        }
        rendered.push_back(ms(Clock::now() - start));

        start = Clock::now();
        auto bitmap = ui::ScreenRenderer::renderScreen(scale);
        drawOnly.push_back(ms(Clock::now() - start));
    }
    if (!keep.empty())
        ui::ScreenRenderer::writeScreenshot(keep, scale);
    std::filesystem::remove(path);

    const double r = median(rendered), f = median(floor);
    std::printf("open-an-app screen, %d x %d pixels, median of %d rounds\n", width, height, rounds);
    std::printf("  floor (cairo fill + PNG)      %8.2f ms\n", f);
    std::printf("  screen drawn + PNG            %8.2f ms   %.2f x the floor (goal <= 3 x)\n", r, r / f);
    std::printf("  screen drawn, no file         %8.2f ms\n", median(drawOnly));
    window->setHidden(true);
    return 0;
}
