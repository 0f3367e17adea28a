#include "platform/capture/Picture.h"
#include "tests/support/QrPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvi-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

} // namespace

TEST_F(PictureTest, PngAndJpegFilesReadAsTheirGreyPixels) {
    auto source = support::QrPicture::blank(40, 30, 200).placedOn(64, 48, 10, 5);
    ASSERT_TRUE(source.writePng(file("a.png")));
    ASSERT_TRUE(source.writeJpeg(file("a.jpg"), 100));

    fnd::Error error;
    auto png = av::Picture::fromFile(file("a.png"), &error);
    ASSERT_TRUE(png) << error.localizedDescription;
    EXPECT_EQ(png->width(), 64);
    EXPECT_EQ(png->height(), 48);
    EXPECT_EQ(png->luminance(), source.pixels());

    auto jpeg = av::Picture::fromFile(file("a.jpg"), &error);
    ASSERT_TRUE(jpeg) << error.localizedDescription;
    ASSERT_EQ(jpeg->luminance().size(), source.pixels().size());
    // Lossy, but the grey levels stay close.
    EXPECT_NEAR(jpeg->luminance()[20 * 64 + 30], 200, 8);
    EXPECT_NEAR(jpeg->luminance()[0], 255, 8);
}

TEST_F(PictureTest, FilesThatAreNoPictureFailWithAReason) {
    std::ofstream(file("text.png")) << "not a picture at all";
    std::ofstream(file("empty.png"));
    // A PNG head that claims 10000 by 10000 pixels, so that nothing is allocated for it.
    const unsigned char huge[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                  13,   'I',  'H', 'D', 'R',  0,    0,    0x27, 0x10, 0, 0,
                                  0x27, 0x10, 8,   0,   0,    0,    0,    0,    0,    0, 0};
    std::ofstream(file("huge.png"), std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);

    struct Case {
        std::string name;
        long code;
        std::string says;
    };
    for (const auto& c :
         {Case{"missing.png", 260, "could not be opened"}, Case{"text.png", 259, "not a PNG or JPEG"},
          Case{"empty.png", 259, "not a PNG or JPEG"}, Case{"huge.png", 259, "larger than"}}) {
        fnd::Error error;
        EXPECT_FALSE(av::Picture::fromFile(file(c.name), &error)) << c.name;
        EXPECT_EQ(error.domain, "NSCocoaErrorDomain") << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_NE(error.localizedDescription.find(c.says), std::string::npos) << error.localizedDescription;
    }
    EXPECT_FALSE(av::Picture::fromFile(dir.string()));

    // Found by the QR-picture fuzzer: JPEGs whose Huffman table claims more than 256 codes, which the
    // decoder would write past its tables; in the second the table is cut off by the end of the file,
    // in the third fill bytes come before the start.
    for (const char* name : {"huffman-overflow.jpg", "huffman-cut-off.jpg", "huffman-after-fill.jpg"}) {
        fnd::Error error;
        EXPECT_FALSE(av::Picture::fromFile(
            std::string(ORVI_SOURCE_DIR) + "/tests/platform/capture/fixtures/" + name, &error))
            << name;
        EXPECT_EQ(error.code, 259) << name;
        EXPECT_NE(error.localizedDescription.find("Huffman table"), std::string::npos)
            << error.localizedDescription;
    }
}

TEST(PictureFromPixelsTest, ColourPixelsBecomeGreyAndWrongSizesFail) {
    auto rgba = av::Picture::fromPixels(2, 1, av::PixelFormat::rgba, {255, 255, 255, 0, 0, 0, 0, 255});
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->luminance(), (std::vector<std::uint8_t>{255, 0}));
    auto rgb = av::Picture::fromPixels(1, 1, av::PixelFormat::rgb, {255, 0, 0});
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->luminance()[0], 76);

    struct Case {
        int width, height;
        av::PixelFormat format;
        std::size_t bytes;
    };
    for (const auto& c :
         {Case{2, 2, av::PixelFormat::luminance, 3}, Case{2, 2, av::PixelFormat::rgb, 4},
          Case{0, 2, av::PixelFormat::luminance, 0}, Case{-1, -1, av::PixelFormat::luminance, 1},
          Case{av::Picture::maxDimension + 1, 1, av::PixelFormat::luminance, 8193}}) {
        fnd::Error error;
        EXPECT_FALSE(
            av::Picture::fromPixels(c.width, c.height, c.format, std::vector<std::uint8_t>(c.bytes), &error))
            << c.width << "x" << c.height;
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}
