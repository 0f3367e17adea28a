/*
 * Checks that av::Picture turns PNG and JPEG files or bytes, and raw pixel buffers, into one grey
 * byte per pixel, and refuses damaged, oversized or non-picture input with an error code and
 * message. Two local encoders drive libpng and libjpeg directly, so any colour type, bit depth,
 * interlacing, colour space or scan layout can be built in memory on demand. lum gives the grey
 * level the tests expect for a colour. Tests that touch disk use the fixture, which gives each
 * test its own temporary directory and deletes it afterwards.
 */
#include "platform/capture/Picture.h"
#include "tests/support/QrPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace {

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run's random seed and the test's name go into the directory name, so separate tests
        // and runs neither share nor delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("orvi-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // remove_all takes the directory and every file the test wrote, so nothing is left for the
    // next test.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// Integer luma whose weights 306, 601 and 117 sum to 1024. Adding 0x200, half of 1024, before the
// shift by 10 rounds to nearest. Red gives (78030 + 512) >> 10 = 76, white exactly 255 and black
// 0.
std::uint8_t lum(unsigned r, unsigned g, unsigned b) {
    return std::uint8_t((306 * r + 601 * g + 117 * b + 0x200) >> 10);
}

// A PNG as libpng's writer makes it. `samples` holds each pixel's channels (or its palette index) at
// the file's bit depth, rows top to bottom.
std::vector<std::uint8_t> encodePng(int width, int height, int colourType, int depth, bool interlaced,
                                    const std::vector<unsigned>& samples,
                                    const std::vector<png_color>& palette,
                                    const std::vector<png_byte>& paletteAlpha,
                                    const png_color_16* transparent) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each block libpng emits to out, so the whole file ends up in
    // memory; a vector needs no flush function.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // tRNS carries either per-entry alphas for a palette or one transparent colour for the other
    // types, and is written only when the caller gives one.
    if (!paletteAlpha.empty() || transparent)
        png_set_tRNS(png, info, paletteAlpha.empty() ? nullptr : paletteAlpha.data(),
                     int(paletteAlpha.size()), transparent);
    png_write_info(png, info);
    // samples holds every channel of every pixel, so perRow counts samples, not pixels: an
    // 11-pixel RGB row has 33. Row bytes round the bits up, so 11 two-bit samples (22 bits) take 3
    // bytes.
    const std::size_t perRow = samples.size() / std::size_t(height);
    std::vector<std::vector<png_byte>> rows(std::size_t(height),
                                            std::vector<png_byte>((perRow * std::size_t(depth) + 7) / 8));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t i = 0; i < perRow; ++i) {
            const unsigned v = samples[y * perRow + i];
            // Sixteen-bit samples are stored high byte first, as PNG requires.
            if (depth == 16) {
                rows[y][2 * i] = png_byte(v >> 8);
                rows[y][2 * i + 1] = png_byte(v);
            } else {
                // Samples under 8 bits are packed from the most significant bit down. At depth 2,
                // sample 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4. Rows start zeroed, so
                // or-ing is enough.
                const std::size_t bit = i * std::size_t(depth);
                rows[y][bit / 8] |= png_byte(v << (8 - depth - int(bit % 8)));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // png_write_image takes whole rows and does the Adam7 passes itself when the header asks for
    // interlacing, so the same rows serve both layouts.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG as libjpeg's encoder makes it from `samples` in the colour space `in` (1, 3 or 4 channels),
// stored as `stored`; progressive with the library's own scans, or with `script` when given.
std::vector<std::uint8_t> encodeJpeg(int width, int height, J_COLOR_SPACE in, int channels,
                                     J_COLOR_SPACE stored, bool progressive,
                                     const std::vector<std::uint8_t>& samples,
                                     const std::vector<jpeg_scan_info>& script = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // c.err must be set before jpeg_create_compress.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates and grows buffer and sets size when compression ends; the bytes are
    // copied into out and buffer is released with std::free.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = channels;
    c.in_color_space = in;
    // jpeg_set_defaults reads in_color_space, so it must follow the lines above;
    // jpeg_set_colorspace then replaces the colour space it chose for the file.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    // A given script replaces the scans jpeg_simple_progression set up. scan_info points into
    // script, which outlives compression.
    if (!script.empty()) {
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // jpeg_write_scanlines takes non-const rows but only reads them. Each row starts width *
        // channels bytes after the one before.
        auto row = const_cast<JSAMPROW>(samples.data() + std::size_t(c.next_scanline) * std::size_t(width) *
                                                             std::size_t(channels));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace

// PNG is lossless, so its pixels must equal the source's exactly. JPEG is only checked at two
// spots within 8 levels: 200 at column 30 of row 20, and 255 at the top-left pixel.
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

// Builds one 11 by 5 picture for each PNG colour type and legal depth, some interlaced or with
// tRNS, and expects each to read back as lum of its shades.
TEST(PictureKindsTest, EveryKindOfPngReadsAsItsGreyLevels) {
    // Red, then greys: a colour pixel weighs its red, green and blue as a grey one.
    const std::vector<png_color> colours = {
        {255, 0, 0}, {0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
    struct Case {
        const char* name;
        int type;
        int depth;
        bool interlaced;
        bool transparency; // a tRNS chunk: one palette entry or one grey level transparent
    };
    const Case cases[] = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2-bit interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8-bit, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey and alpha 16-bit interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"RGB 8-bit interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 16-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
        {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 2-bit interlaced, a transparent entry", PNG_COLOR_TYPE_PALETTE, 2, true, true},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette 8-bit, a transparent entry", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    };
    const int width = 11, height = 5;
    for (const auto& c : cases) {
        // Largest sample at this depth: 1 at 1 bit, 3 at 2 bits, 65535 at 16 bits.
        const unsigned max = (1u << c.depth) - 1;
        const bool palette = c.type == PNG_COLOR_TYPE_PALETTE;
        const bool colour = (c.type & PNG_COLOR_MASK_COLOR) != 0;
        const bool alpha = (c.type & PNG_COLOR_MASK_ALPHA) != 0;
        // Each file takes the shades that its kind and depth hold.
        std::vector<png_color> shades;
        // A palette holds at most 2^depth entries: red and black at 1 bit, four at 2 bits, all
        // five from 4 bits on. One-bit grey holds only black and white; other greys take the four
        // grey shades, and colour types all five.
        if (palette)
            shades.assign(colours.begin(), colours.begin() + std::min(5, 1 << c.depth));
        else if (colour)
            shades = colours;
        else if (c.depth == 1)
            shades = {colours[1], colours[4]};
        else
            shades.assign(colours.begin() + 1, colours.end());
        // Maps an 8-bit level onto the file's depth. The levels 0, 85, 170 and 255 divide evenly
        // at every depth used: at 2 bits 85 becomes 1, at 16 bits 21845. So the expected grey
        // stays exact.
        auto scaled = [&](unsigned v) { return v * max / 255; };
        std::vector<unsigned> samples;
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // With four or five shades, each row starts two shades further along than the row
                // above; with two shades, every row is alike.
                const std::size_t i = std::size_t(x + 2 * y) % shades.size();
                const png_color& shade = shades[i];
                // The expected grey comes from the shade alone, never from alpha or tRNS, so fully
                // transparent pixels must keep their colour's grey.
                expected.push_back(lum(shade.red, shade.green, shade.blue));
                // A palette pixel stores its index into shades, which is also the palette written
                // below.
                if (palette) {
                    samples.push_back(unsigned(i));
                    continue;
                }
                samples.push_back(scaled(shade.red));
                if (colour) {
                    samples.push_back(scaled(shade.green));
                    samples.push_back(scaled(shade.blue));
                }
                // Every other pixel wholly transparent: the camera still sees its grey.
                if (alpha)
                    samples.push_back(x % 2 ? max : 0);
            }
        }
        std::vector<png_byte> paletteAlpha;
        png_color_16 transparentGrey{};
        // One alpha value covers entry 0 only, and sets it to 0; every later entry stays opaque.
        if (c.transparency && palette)
            paletteAlpha = {0}; // the red entry
        // Always filled, but passed only to non-palette cases with transparency. In the one such
        // case (8-bit grey) it is level 85.
        transparentGrey.gray = png_uint_16(scaled(85));
        const auto bytes = encodePng(width, height, c.type, c.depth, c.interlaced, samples,
                                     palette ? shades : std::vector<png_color>{}, paletteAlpha,
                                     c.transparency && !palette ? &transparentGrey : nullptr);
        fnd::Error error;
        auto picture = av::Picture::fromData(bytes, c.name, &error);
        ASSERT_TRUE(picture) << c.name << ": " << error.localizedDescription;
        EXPECT_EQ(picture->width(), width) << c.name;
        EXPECT_EQ(picture->height(), height) << c.name;
        EXPECT_EQ(picture->luminance(), expected) << c.name;
    }
}

// Encodes one 64 by 32 picture per JPEG colour space and layout, and checks the grey at the centre
// of each colour block within 4 levels.
TEST(PictureKindsTest, EveryKindOfJpegReadsAsItsGreyLevels) {
    // Blocks of 16 by 16 pixels of one colour each, so that the encoder's losses stay small inside them.
    const std::uint8_t colours[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},     {0, 160, 0},
                                        {0, 0, 255}, {85, 85, 85},    {170, 170, 170}, {200, 120, 40}};
    const int width = 64, height = 32;
    // CMYK as Adobe writes it, inverted (255 is no ink), with the same K everywhere.
    const unsigned k = 200;
    struct Case {
        const char* name;
        J_COLOR_SPACE in;
        int channels;
        J_COLOR_SPACE stored;
        bool progressive;
    };
    for (const auto& c :
         {Case{"grey", JCS_GRAYSCALE, 1, JCS_GRAYSCALE, false}, Case{"YCbCr", JCS_RGB, 3, JCS_YCbCr, false},
          Case{"YCbCr progressive", JCS_RGB, 3, JCS_YCbCr, true}, Case{"RGB", JCS_RGB, 3, JCS_RGB, false},
          Case{"CMYK", JCS_CMYK, 4, JCS_CMYK, false},
          Case{"YCCK progressive", JCS_CMYK, 4, JCS_YCCK, true}}) {
        std::vector<std::uint8_t> samples;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Two rows of four 16-pixel blocks. The block index is (y / 16) * 4 + x / 16, so
                // pixel (40, 8) falls in block 2, the red one.
                const std::uint8_t* rgb = colours[(y / 16) * 4 + x / 16];
                // A grey file gets lum of the colour. The others take the three bytes as given, as
                // C, M and Y when the input is CMYK, with K appended.
                if (c.channels == 1)
                    samples.push_back(lum(rgb[0], rgb[1], rgb[2]));
                else
                    samples.insert(samples.end(), rgb, rgb + 3);
                if (c.channels == 4)
                    samples.push_back(std::uint8_t(k));
            }
        }
        const auto bytes = encodeJpeg(width, height, c.in, c.channels, c.stored, c.progressive, samples);
        fnd::Error error;
        auto picture = av::Picture::fromData(bytes, c.name, &error);
        ASSERT_TRUE(picture) << c.name << ": " << error.localizedDescription;
        ASSERT_EQ(picture->width(), width) << c.name;
        ASSERT_EQ(picture->height(), height) << c.name;
        for (int block = 0; block < 8; ++block) {
            const std::uint8_t* rgb = colours[block];
            // The expected grey scales every channel by ink/255. With K at 200, block 7 (200, 120,
            // 40) becomes (156, 94, 31) and lum gives 105; white becomes 200.
            const unsigned ink = c.channels == 4 ? k : 255;
            const int grey = lum(rgb[0] * ink / 255, rgb[1] * ink / 255, rgb[2] * ink / 255);
            // The centre, 8 pixels from each edge, stays away from where neighbouring blocks blur
            // together.
            const int x = (block % 4) * 16 + 8, y = (block / 4) * 16 + 8;
            EXPECT_NEAR(picture->luminance()[std::size_t(y * width + x)], grey, 4)
                << c.name << ", block " << block;
        }
    }
}

TEST(PictureKindsTest, AJpegOfTooManyScansIsRefused) {
    // Each AC coefficient in a scan of its own makes 64 scans; sent a bit at a time besides, 127: more than
    // any encoder writes, and each scan walks the whole picture.
    std::vector<jpeg_scan_info> separate = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}};
    std::vector<jpeg_scan_info> refined = separate;
    // separate gives each AC coefficient 1 to 63 one full-precision scan, 64 scans in all. refined
    // first sends each one with its lowest bit dropped (Al 1).
    for (int k = 1; k < 64; ++k) {
        separate.push_back({1, {0, 0, 0, 0}, k, k, 0, 0});
        refined.push_back({1, {0, 0, 0, 0}, k, k, 0, 1});
    }
    // A second pass per coefficient then refines that bit (Ah 1, Al 0): 1 + 63 + 63 = 127 scans.
    for (int k = 1; k < 64; ++k)
        refined.push_back({1, {0, 0, 0, 0}, k, k, 1, 0});
    // The code's pixels are fed in as 64 by 64 one-byte grey samples.
    const auto qr = support::QrPicture::code("scans", 64);

    fnd::Error error;
    // The 64-scan file must still decode, so the limit the message names lies between 64 and 127
    // scans.
    EXPECT_TRUE(av::Picture::fromData(
        encodeJpeg(64, 64, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, true, qr.pixels(), separate), "64.jpg", &error))
        << error.localizedDescription;
    EXPECT_FALSE(av::Picture::fromData(
        encodeJpeg(64, 64, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, true, qr.pixels(), refined), "127.jpg", &error));
    EXPECT_EQ(error.code, 259);
    EXPECT_NE(error.localizedDescription.find("more than 100 scans"), std::string::npos)
        << error.localizedDescription;
}

TEST_F(PictureTest, DamagedFilesFailOrDecodeAsFarAsTheyGo) {
    const auto qr = support::QrPicture::code("cut off");
    ASSERT_TRUE(qr.writePng(file("qr.png")));
    ASSERT_TRUE(qr.writeJpeg(file("qr.jpg")));
    // Reads a whole file. The extra parentheses keep the first iterator from being parsed as a
    // function declaration.
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    };
    const auto progressive =
        encodeJpeg(qr.width(), qr.height(), JCS_GRAYSCALE, 1, JCS_GRAYSCALE, true, qr.pixels());
    // A text chunk whose checksum is wrong, after the header: a warning, and the chunk is skipped.
    auto damaged = bytesOf(file("qr.png"));
    // A tEXt chunk: length 3, its type, data "a\0b", and a checksum of zeros that does not match.
    const std::uint8_t text[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0, 0, 0, 0};
    // The signature takes 8 bytes and the IHDR chunk 25 (length, type, 13 data bytes, checksum),
    // so offset 33 is just after IHDR.
    damaged.insert(damaged.begin() + 33, std::begin(text), std::end(text));
    // Half a PNG lacks rows and fails; half a JPEG decodes as far as it goes, the rest grey. Both lose
    // only bytes after their last row when cut three bytes short.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Whether the first half of the file alone still yields a picture.
        bool halfDecodes;
    };
    for (const auto& c :
         {Case{"png", bytesOf(file("qr.png")), false}, Case{"jpeg", bytesOf(file("qr.jpg")), true},
          Case{"progressive jpeg", progressive, true}, Case{"damaged png", damaged, false}}) {
        // Over 100 bytes, half the file and the file less three bytes are always two different
        // cuts.
        ASSERT_GT(c.bytes.size(), 100u) << c.name;
        for (const std::size_t keep : {c.bytes.size() / 2, c.bytes.size() - 3}) {
            const std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(keep));
            // A file cut three bytes short must decode whatever its kind; a half file only when
            // halfDecodes is set.
            const bool decodes = c.halfDecodes || keep == c.bytes.size() - 3;
            fnd::Error error;
            ::testing::internal::CaptureStderr();
            auto picture = av::Picture::fromData(cut, c.name, &error);
            // The decoders' complaints about the damage stay out of the console's output.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
            // A half JPEG that decodes must still report the full width and height.
            EXPECT_EQ(bool(picture), decodes)
                << c.name << " cut at " << keep << ": " << error.localizedDescription;
            if (picture) {
                EXPECT_EQ(picture->width(), qr.width()) << c.name;
                EXPECT_EQ(picture->height(), qr.height()) << c.name;
            } else {
                EXPECT_EQ(error.code, 259) << c.name;
                EXPECT_NE(error.localizedDescription.find("could not be decoded"), std::string::npos)
                    << error.localizedDescription;
            }
        }
    }
}

TEST_F(PictureTest, FilesThatAreNoPictureFailWithAReason) {
    // Each temporary ofstream closes at the end of its statement, so the file is complete before
    // it is read. empty.png gets no bytes at all.
    std::ofstream(file("text.png")) << "not a picture at all";
    std::ofstream(file("empty.png"));
    // Heads alone, so that nothing is allocated for them: a PNG (up to its first, empty, data chunk) and
    // a JPEG that claim 10000 by 10000 pixels, and a progressive JPEG of a whole frame in three full
    // components, whose coefficients alone would take 384 MiB.
    const std::vector<std::uint8_t> heads[] = {
        {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,   0,   13,   'I',  'H',  'D',
         'R',  0,    0,    0x27, 0x10, 0,    0,    0x27, 0x10, 8,   0,   0,    0,    0,    0x9f,
         0x25, 0x3d, 0xfb, 0,    0,    0,    0,    'I',  'D',  'A', 'T', 0x35, 0xaf, 0x06, 0x1e},
        {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0x27, 0x10, 0x27, 0x10, 1, 1,
         0x11, 0,    0xFF, 0xDA, 0, 8,  1, 1,    0,    0,    63,   0},
        {0xFF, 0xD8, 0xFF, 0xC2, 0,    17, 8,  0x20, 0, 0x20, 0, 3, 1, 0x11, 0, 2, 0x11, 0,
         3,    0x11, 0,    0xFF, 0xDA, 0,  12, 3,    1, 0,    2, 0, 3, 0,    0, 0, 0}};
    for (const auto& [name, bytes] :
         {std::pair{"huge.png", heads[0]}, std::pair{"huge.jpg", heads[1]}, std::pair{"heavy.jpg", heads[2]}})
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    struct Case {
        std::string name;
        // Expected error code: 260 when the file cannot be opened, 259 when its content is
        // refused.
        long code;
        // A fragment the error message must contain.
        std::string says;
    };
    for (const auto& c :
         {Case{"missing.png", 260, "could not be opened"}, Case{"text.png", 259, "not a PNG or JPEG"},
          Case{"empty.png", 259, "not a PNG or JPEG"}, Case{"huge.png", 259, "larger than"},
          Case{"huge.jpg", 259, "larger than"}, Case{"heavy.jpg", 259, "more than 256 MiB"}}) {
        fnd::Error error;
        EXPECT_FALSE(av::Picture::fromFile(file(c.name), &error)) << c.name;
        EXPECT_EQ(error.domain, "NSCocoaErrorDomain") << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_NE(error.localizedDescription.find(c.says), std::string::npos) << error.localizedDescription;
    }
    // A directory path fails too; here no error object is passed.
    EXPECT_FALSE(av::Picture::fromFile(dir.string()));

    // Found by the QR-picture fuzzer in the decoder used before: JPEGs whose Huffman table claims more
    // than 256 codes; in the second the table is cut off by the end of the file, in the third fill bytes
    // come before the start, which is no JPEG at all.
    for (const auto& [name, says] : {std::pair{"huffman-overflow.jpg", "Huffman table"},
                                     std::pair{"huffman-cut-off.jpg", "Huffman table"},
                                     std::pair{"huffman-after-fill.jpg", "not a PNG or JPEG"}}) {
        fnd::Error error;
        // The fixtures are read from the source tree, whose root ORVI_SOURCE_DIR gives at build
        // time.
        EXPECT_FALSE(av::Picture::fromFile(
            std::string(ORVI_SOURCE_DIR) + "/tests/platform/capture/fixtures/" + name, &error))
            << name;
        EXPECT_EQ(error.code, 259) << name;
        EXPECT_NE(error.localizedDescription.find(says), std::string::npos) << error.localizedDescription;
    }
}

TEST(PictureFromPixelsTest, ColourPixelsBecomeGreyAndWrongSizesFail) {
    // White with alpha 0 and black with alpha 255 read as 255 and 0: alpha plays no part.
    auto rgba = av::Picture::fromPixels(2, 1, av::PixelFormat::rgba, {255, 255, 255, 0, 0, 0, 0, 255});
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->luminance(), (std::vector<std::uint8_t>{255, 0}));
    auto rgb = av::Picture::fromPixels(1, 1, av::PixelFormat::rgb, {255, 0, 0});
    ASSERT_TRUE(rgb);
    // Pure red gives lum(255, 0, 0) = 76.
    EXPECT_EQ(rgb->luminance()[0], 76);

    struct Case {
        int width, height;
        av::PixelFormat format;
        std::size_t bytes;
    };
    // Too few bytes for 2 by 2 grey (3 of 4) or RGB (4 of 12), a zero or negative size, and a
    // width one past maxDimension must each fail.
    for (const auto& c :
         {Case{2, 2, av::PixelFormat::luminance, 3}, Case{2, 2, av::PixelFormat::rgb, 4},
          Case{0, 2, av::PixelFormat::luminance, 0}, Case{-1, -1, av::PixelFormat::luminance, 1},
          Case{av::Picture::maxDimension + 1, 1, av::PixelFormat::luminance, 8193}}) {
        fnd::Error error;
        EXPECT_FALSE(
            av::Picture::fromPixels(c.width, c.height, c.format, std::vector<std::uint8_t>(c.bytes), &error))
            << c.width << "x" << c.height;
        // Every refusal must still come with a message.
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}
