/*
 * Runs the device program on scripted sessions and checks that hosted apps draw their own screens
 * over the loading screen, that the counter example keeps its count between launches, and that the
 * status bar stays readable. Command files from the repository are rewritten with absolute paths,
 * and the program's merged output is searched for lines of its dump. PNG screenshots are decoded
 * with stb_image so single pixels can be sampled. Positions are given in points of a
 * 375-point-wide screen and multiplied by the scale found from the picture's width.
 */
#include "tests/device/DeviceRunner.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

using support::runDevice;

// A command file of the repository, with its paths made absolute.
std::string commandFile(const std::string& path) {
    // Reads the file relative to the source folder; a missing file yields an empty string.
    std::ifstream in(std::string(ORVI_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    const std::string relative = "run examples/";
    // Each "run examples/" becomes "run <source>/examples/", so "run
    // examples/counter/n/index.bundle" works whatever the working folder; the search resumes one
    // character past the start of the text just put in.
    for (auto at = out.find(relative); at != std::string::npos; at = out.find(relative, at + 1))
        out.replace(at, relative.size(), "run " + std::string(ORVI_SOURCE_DIR) + "/examples/");
    return out;
}

// Returns the whole line holding the first occurrence of needle, without its newline, or an empty
// string when needle is absent.
std::string lineWith(const std::string& text, const std::string& needle) {
    auto at = text.find(needle);
    if (at == std::string::npos)
        return {};
    // With "a\nb #x c\nd" and needle "#x", start is the first newline and end the second, giving
    // "b #x c"; on the first line start is npos and the line begins at 0, and on the last line end
    // is npos, which substr clamps to the end of the text.
    auto start = text.rfind('\n', at);
    auto end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

// A colour of 8-bit channels; the -1 defaults make an unset value unequal to any real pixel, and
// the defaulted == compares all three channels so EXPECT_EQ can print a mismatch through
// operator<<.
struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Owns the decoded RGB pixels of one PNG file; loaded() must be checked before at() or width(),
// since a failed load leaves no pixels and a zero width.
class Png {
public:
    explicit Png(const std::string& path) { m_pixels = stbi_load_from_file_path(path); }
    ~Png() { stbi_image_free(m_pixels); }
    bool loaded() const { return m_pixels != nullptr; }
    // Pixels are stored row by row, three bytes each, so (x, y) starts at (y * width + x) * 3; for
    // width 750, pixel (2, 1) starts at byte 2256. The product is formed in size_t, and callers
    // keep x and y inside the picture.
    Rgb at(int x, int y) const {
        const unsigned char* p = m_pixels + (static_cast<std::size_t>(y) * m_width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    int width() const { return m_width; }

private:
    // Reads the whole file into memory and asks stb_image for exactly 3 channels whatever the file
    // holds; an empty or unreadable file gives nullptr without calling the decoder.
    unsigned char* stbi_load_from_file_path(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        int channels = 0;
        return bytes.empty() ? nullptr
                             : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &m_width,
                                                     &m_height, &channels, 3);
    }
    unsigned char* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Linearises each sRGB channel and weights the three into relative luminance, from 0 for black to
// 1 for white; channel values at or below 0.04045 use the straight segment of the curve.
double relativeLuminance(const Rgb& c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The contrast of the status bar's clock against the screen under it: the phone draws the bar's
// content dark while an app runs, so an app's background there must let it be read.
double statusBarContrast(const Png& png) {
    // A 750-pixel-wide picture gives scale 2, so the background is sampled at pixel (240, 20) and
    // the clock area spans pixels 340 to 409 across and 8 to 31 down.
    const int scale = png.width() / 375;
    const double background = relativeLuminance(png.at(120 * scale, 10 * scale));
    // The ratio (lighter + 0.05) / (darker + 0.05) runs from 1 for equal colours to 21 for black
    // on white; the loop keeps the highest ratio over the clock area, so the clock's strongest
    // pixel decides, and the tests ask for at least 4.5.
    double contrast = 1;
    for (int y = 4 * scale; y < 16 * scale; ++y)
        for (int x = 170 * scale; x < 205 * scale; ++x) {
            const double ink = relativeLuminance(png.at(x, y));
            contrast =
                std::max(contrast, (std::max(background, ink) + 0.05) / (std::min(background, ink) + 0.05));
        }
    return contrast;
}

} // namespace

TEST(HostAppsTest, TheShippedSampleDrawsItsOwnScreenOverTheLoadingScreen) {
    support::TempContainer container;
    const std::string shot = container.root() + "/tour.png";
    int status = -1;
    auto out =
        runDevice(container,
                  "tap Skip\ntap Sample apps\nwait 1\ntap-row 0\nwait-for All native modules answered\n"
                  "screenshot " +
                      shot + "\ndump\nquit\n",
                  status);
    ASSERT_EQ(status, 0) << out;
    const auto& dump = out; // its one dump
    // Still there behind the app, as the host lays it out, but no longer seen.
    const auto label = lineWith(dump, "#loading_label");
    ASSERT_FALSE(label.empty()) << dump;
    EXPECT_NE(label.find(" covered"), std::string::npos) << label;
    EXPECT_EQ(lineWith(dump, "#native_tour_title").find(" covered"), std::string::npos) << dump;

    // Where the loading label's text is drawn (20, 313, 335 × 40 points, centred), the picture shows the
    // sample's background, #EAF3F6.
    Png png(shot);
    ASSERT_TRUE(png.loaded());
    const int scale = png.width() / 375;
    // Row 333 is the label's vertical centre (313 + 40 / 2), and x from 110 to 265 in steps of 5
    // gives 32 samples inside its 20-to-355 span.
    for (int x = 110; x <= 265; x += 5)
        EXPECT_EQ(png.at(x * scale, 333 * scale), (Rgb{0xEA, 0xF3, 0xF6})) << "at x " << x;
    EXPECT_GE(statusBarContrast(png), 4.5);
}

TEST(HostAppsTest, TheCounterKeepsItsCountAcrossLaunchesAsItsCommandFilesSay) {
    support::TempContainer container;
    int status = -1;
    const std::string shot = container.root() + "/counter.png";
    std::string commands = commandFile("examples/counter/commands.txt");
    // The screenshot goes just before the last "quit" so it shows the finished session; a command
    // file without "quit" makes rfind give npos and insert throw std::out_of_range.
    commands.insert(commands.rfind("quit"), "screenshot " + shot + "\n");
    auto first = runDevice(container, commands, status);
    ASSERT_EQ(status, 0) << first;
    std::string dump = first; // its one dump
    EXPECT_NE(dump.find("#count \"Count: 1\""), std::string::npos) << first;
    EXPECT_NE(dump.find("\"Saved: 1\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Note: The count was 1\""), std::string::npos) << dump;
    EXPECT_EQ(first.find("error:"), std::string::npos) << first;
    Png png(shot);
    ASSERT_TRUE(png.loaded()) << first;
    EXPECT_GE(statusBarContrast(png), 4.5);

    // The second run uses the same container and so the same home folder, so the count of 1 it
    // shows is what the first run left there.
    auto again = runDevice(container, commandFile("examples/counter/again.txt"), status);
    ASSERT_EQ(status, 0) << again;
    dump = again;
    EXPECT_NE(dump.find("#count \"Count: 1\""), std::string::npos) << again;
    EXPECT_NE(dump.find("\"Note: The count was 1\""), std::string::npos) << dump;
    // Started by `run`, the app sits on the loading storyboard, as the launcher's own road gives it.
    EXPECT_NE(dump.find("#loading_label"), std::string::npos) << dump;
    EXPECT_NE(lineWith(dump, "#loading_label").find(" covered"), std::string::npos) << dump;
}

TEST(HostAppsTest, AnAppStartedByAShortcutHasTheAppScreensStatusBarAndTheLauncherGetsItsOwnBack) {
    support::TempContainer container;
    const std::string running = container.root() + "/running.png", back = container.root() + "/back.png";
    int status = -1;
    auto out = runDevice(container,
                         "tap Skip\nrun " + std::string(ORVI_SOURCE_DIR) +
                             "/examples/counter/n/index.bundle\nwait-for Count: 0\nscreenshot " + running +
                             "\nstop\nscreenshot " + back + "\nquit\n",
                         status);
    ASSERT_EQ(status, 0) << out;
    // Both the app's own screen and the launcher after `stop` must keep the clock readable.
    for (const auto& shot : {running, back}) {
        Png png(shot);
        ASSERT_TRUE(png.loaded()) << out;
        EXPECT_GE(statusBarContrast(png), 4.5) << shot;
    }
}
