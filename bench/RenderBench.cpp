// Draws the launcher's open-an-app screen (camera preview with a QR picture held up, the dimmed mask
// with its cut-out, the address field, labels, switches and buttons) at scale 2 and writes it as a PNG,
// and compares with the floor: cairo filling a picture of the same size and writing it as a PNG.
//
//   build/default/bench/bench_render [ROUNDS] [PNG to keep the last picture in]
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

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

// The launcher's open-an-app screen from its storyboard, with a code of raw bytes held up to the
// camera: seen, drawn, and read as no address, so the screen stays as it is.
std::shared_ptr<ui::Window> openAppScreen() {
    registerLauncherClasses();
    auto qr = support::QrPicture::binaryCode({1, 2, 3, 4, 5, 6, 7, 8}, 640).placedOn(720, 1280, 40, 300);
    auto picture = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    av::CaptureDevice::defaultDevice(av::MediaType::video)->present(*picture);

    auto screen = ui::Storyboard::named("OpenApp")->instantiateViewController("LaunchApp");
    auto window = ui::Window::create();
    window->setRootViewController(SwipeBackNavigationController::create(screen));
    window->makeKeyAndVisible();
    fnd::RunLoop::main()->runFor(fnd::seconds(0.5));
    return window;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string keep = argc > 2 ? argv[2] : "";
    support::TempContainer container{ORVI_RESOURCES_DIR};
    const auto path = container.root() + "/screen.png";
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

    const double r = median(rendered), f = median(floor);
    std::printf("open-an-app screen, %d x %d pixels, median of %d rounds\n", width, height, rounds);
    std::printf("  floor (cairo fill + PNG)      %8.2f ms\n", f);
    std::printf("  screen drawn + PNG            %8.2f ms   %.2f x the floor (goal <= 3 x)\n", r, r / f);
    std::printf("  screen drawn, no file         %8.2f ms\n", median(drawOnly));
    window->setHidden(true);
    return 0;
}
