/*
 * Checks the device program's screenshots: the size a picture has at each scale and orientation,
 * the errors for a bad scale or path, the numbered pictures written after each command when a
 * screenshots folder is given, and that the example command files produce pictures of the screen
 * at rest. Sizes are read straight from the PNG header without decoding the image. Sessions that
 * open an app are served by a loopback server answering with the hello example's files, and a QR
 * code pointing at that server is written for scan commands.
 */
#include "tests/device/DeviceRunner.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using support::runDevice;

// The pixel size a PNG file's header gives, or (0, 0).
std::pair<int, int> pngSize(const std::string& path) {
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 are "PNG", then the IHDR chunk's
    // 4-byte length and 4-byte type, so the big-endian width sits at byte 16 and the height at
    // byte 20; a file shorter than 24 bytes or with another signature gives (0, 0).
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {0, 0};
    // Bytes 00 00 02 EE give 750.
    auto be = [&](int at) { return int((h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]); };
    return {be(16), be(20)};
}

} // namespace

TEST(ScreenshotsTest, TheConsoleWritesTheScreenAtTheScaleAskedAndTurnedAfterARotation) {
    support::TempContainer container;
    const auto dir = container.root();
    int status = -1;
    // The session covers the default scale, scale 3, a rejected scale 4, a screenshot with no
    // file, a missing nested folder, a folder path under an existing file, and a landscape picture
    // at scale 1 after waiting for the rotation.
    auto out = runDevice(container, "",
                         "screenshot " + dir +
                             "/default.png\n"
                             "screenshot --scale 3 " +
                             dir +
                             "/three.png\n"
                             "screenshot --scale 4 " +
                             dir +
                             "/four.png\n"
                             "screenshot\n"
                             "screenshot " +
                             dir +
                             "/new/folder/x.png\n"
                             "screenshot " +
                             dir +
                             "/default.png/x.png\n"
                             "rotate landscape\nwait 0.5\n"
                             "screenshot --scale 1 " +
                             dir + "/landscape.png\nquit\n",
                         status);
    EXPECT_EQ(status, 0) << out;
    // The default 750 × 1334 is the 375 × 667 point screen at scale 2; scale 3 gives 1125 × 2001,
    // and landscape at scale 1 swaps the sides to 667 × 375.
    EXPECT_EQ(pngSize(dir + "/default.png"), std::make_pair(750, 1334)) << out;
    EXPECT_EQ(pngSize(dir + "/three.png"), std::make_pair(1125, 2001)) << out;
    EXPECT_EQ(pngSize(dir + "/landscape.png"), std::make_pair(667, 375)) << out;
    // The rejected scale writes no file at all.
    EXPECT_FALSE(std::filesystem::exists(dir + "/four.png"));
    EXPECT_NE(out.find("error: screenshot: the scale is 1, 2 or 3"), std::string::npos) << out;
    EXPECT_NE(out.find("error: screenshot: no file given"), std::string::npos) << out;
    // A folder that is not there is made; one under a file cannot be.
    EXPECT_EQ(pngSize(dir + "/new/folder/x.png"), std::make_pair(750, 1334)) << out;
    EXPECT_NE(out.find("error: screenshot: cannot make the folder " + dir + "/default.png"),
              std::string::npos)
        << out;
}

TEST(ScreenshotsTest, AFolderOfScreenshotsGetsANumberedPictureAfterEveryCommand) {
    support::TempContainer container;
    const auto dir = container.root() + "/session";
    int status = -1;
    // With --screenshots each command that runs leaves a picture named by a four-digit count and
    // its first word, so "rotate landscape" becomes 0003-rotate.png; comment lines, blank lines
    // and quit leave none, hence exactly three files.
    auto out =
        runDevice(container, "--scale 1 --screenshots '" + dir + "'",
                  "# comments and blank lines take none\n\ndump\nshake\nrotate landscape\nquit\n", status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0001-dump.png", "0002-shake.png", "0003-rotate.png"})) << out;
    // --scale 1 makes the portrait pictures 375 × 667 and the landscape one 667 × 375.
    EXPECT_EQ(pngSize(dir + "/0001-dump.png"), std::make_pair(375, 667));
    EXPECT_EQ(pngSize(dir + "/0003-rotate.png"), std::make_pair(667, 375));

    // A folder that cannot be made stops the program before it starts.
    support::TempContainer::write(container.root() + "/file", "x");
    // Only a nonzero exit is required here; the output is not examined.
    runDevice(container, "--screenshots '" + container.root() + "/file/sub'", "quit\n", status);
    EXPECT_NE(status, 0);
}

// The README's session of pictures: each command's picture is the screen at rest, the same as a second
// later (a transition caught half-way would differ), with no wait line in the session.
TEST(ScreenshotsTest, EachPictureOfTheExampleSessionShowsTheScreenOnceWhatTheCommandStartedHasEnded) {
    support::TempContainer container;
    support::LoopbackServer server;
    // A missing source file reads as an empty string, so the server answers with an empty body
    // instead of the test stopping.
    auto read = [](const std::string& relative) {
        return support::TempContainer::read(std::string(ORVI_SOURCE_DIR) + "/" + relative).value_or("");
    };
    server.answer("/components.json", 200, read("examples/hello/components.json"));
    server.answer("/n/index.bundle", 200, read("examples/hello/n/index.bundle"));
    const auto code = container.root() + "/code.png";
    // The code holds {"url": "<server base>"}, so scanning it opens the hello app from the
    // loopback server.
    ASSERT_TRUE(support::QrPicture::code("{\"url\": \"" + server.baseUrl() + "\"}").writePng(code));

    std::istringstream session(read("examples/hello/screenshots.txt"));
    std::string commands, line;
    std::vector<std::string> expected;
    int taken = 0;
    // Gives the name the device writes for the next picture; the count is shared by every command,
    // so it is advanced for the added waits too.
    auto name = [&](const std::string& command) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", ++taken);
        return std::string(number) + "-" + command + ".png";
    };
    // Each session line is followed by "wait 1", so pictures alternate between the command's own
    // and the one a second later: the first line gives 0001-<command>.png and 0002-wait.png. Scan
    // lines are rewritten to use the code file written above.
    while (std::getline(session, line)) {
        // A line containing "wait" anywhere would break that alternation, so the session file must
        // have none.
        ASSERT_EQ(line.find("wait"), std::string::npos) << line;
        if (line.rfind("scan ", 0) == 0)
            line = "scan " + code;
        commands += line + "\nwait 1\n";
        expected.push_back(name(line.substr(0, line.find(' '))));
        name("wait");
    }
    ASSERT_EQ(expected.size(), 5u);
    const auto dir = container.root() + "/session";
    int status = -1;
    auto out = runDevice(container, "--scale 1 --screenshots '" + dir + "'", commands + "quit\n", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("hello: bundle ran"), std::string::npos) << out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        char later[32];
        // For the i-th command the picture a second later is number 2i + 2, so i = 0 pairs 0001
        // with 0002-wait.png and i = 4 pairs 0009 with 0010-wait.png.
        std::snprintf(later, sizeof later, "%04d-wait.png", int(2 * i + 2));
        auto picture = support::TempContainer::read(dir + "/" + expected[i]);
        auto atRest = support::TempContainer::read(dir + "/" + later);
        ASSERT_TRUE(picture && atRest) << out;
        // Equal bytes mean the screen had stopped changing by the time the command's own picture
        // was taken.
        EXPECT_TRUE(*picture == *atRest);
    }
}

// The command file that draws every screen, portrait and landscape: each of its commands does what it
// says, and each picture is there at the size of its orientation.
TEST(ScreenshotsTest, TheEveryScreenCommandFileDrawsEachScreenInBothOrientations) {
    support::TempContainer container;
    support::LoopbackServer server;
    const std::string source = ORVI_SOURCE_DIR;
    auto read = [&](const std::string& relative) {
        return support::TempContainer::read(source + "/" + relative).value_or("");
    };
    server.answer("/components.json", 200, read("examples/hello/components.json"));
    server.answer("/n/index.bundle", 200, read("examples/hello/n/index.bundle"));
    auto commands = read("examples/every-screen/commands.txt");
    // Searching resumes after the inserted text, so text just put in is not scanned again.
    const auto replace = [&](const std::string& from, const std::string& to) {
        for (auto at = commands.find(from); at != std::string::npos; at = commands.find(from, at + to.size()))
            commands.replace(at, from.size(), to);
    };
    const auto dir = container.root() + "/shots/";
    replace("127.0.0.1:8080", "127.0.0.1:" + std::to_string(server.port()));
    replace(" examples/", " " + source + "/examples/");
    replace(" shots/", " " + dir);

    int status = -1;
    auto out = runDevice(container, commands, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("\nerror: "), std::string::npos) << out; // the bundle's own error is logged
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        pictures.push_back(entry.path().filename().string());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_EQ(pictures.size(), 24u) << out;
    for (const auto& picture : pictures) {
        // Names starting with "landscape-" must be 1334 × 750 and every other name 750 × 1334, the
        // default scale 2 in each orientation.
        const bool landscape = picture.rfind("landscape-", 0) == 0;
        EXPECT_EQ(pngSize(dir + picture), landscape ? std::make_pair(1334, 750) : std::make_pair(750, 1334))
            << picture;
    }
    // The typed address opened the app, once in each orientation.
    EXPECT_EQ(server.requests("/n/index.bundle").size(), 2u) << out;
}
