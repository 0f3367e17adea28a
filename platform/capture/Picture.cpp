#include "platform/capture/Picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace av {

namespace {

// The Cocoa domain's codes for a file that is missing, unreadable or not what it claims to be.
constexpr long readUnknown = 256;
constexpr long readCorruptFile = 259;
constexpr long readNoSuchFile = 260;
// No PNG or JPEG of a frame's size comes near this.
constexpr std::uintmax_t maxFileSize = 256u << 20;
// A progressive or multi-scan JPEG keeps every coefficient of the picture until its last scan, two bytes
// a pixel for each component: a frame in grey or in colour with halved chroma fits, and a small file
// claiming a frame of full components does not make the decoder take half a gigabyte.
constexpr long jpegMemoryLimit = 256L << 20;
// Each scan of a JPEG walks the whole picture, even one that carries no data: a file of nothing but
// empty scans over a large frame would decode for hours. Real encoders write a dozen.
constexpr int jpegMaxScans = 100;

bool fail(fnd::Error* error, long code, std::string description) {
    if (error)
        *error = {fnd::ErrorDomain::cocoa, code, std::move(description)};
    return false;
}

bool tooLarge(long long width, long long height) {
    return width <= 0 || height <= 0 || width > Picture::maxDimension || height > Picture::maxDimension;
}

std::string tooLargeDescription(const std::string& path) {
    return "The picture \"" + path + "\" is larger than the camera's frame of " +
           std::to_string(Picture::maxDimension) + " by " + std::to_string(Picture::maxDimension) +
           " pixels.";
}

int channels(PixelFormat format) {
    switch (format) {
    case PixelFormat::luminance:
        return 1;
    case PixelFormat::rgb:
        return 3;
    case PixelFormat::rgba:
        return 4;
    }
    return 1;
}

std::uint8_t lum(unsigned r, unsigned g, unsigned b) {
    return std::uint8_t((306 * r + 601 * g + 117 * b + 0x200) >> 10);
}

// What a decoder hands back: the picture's luminance, rows top to bottom.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luminance;
};

bool isPng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool isJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// Everything libpng needs for one picture. The library reports an error by a jump back to the phase
// function that armed it; only plain C data is live between the two, so nothing is left undestroyed.
struct PngDecoder {
    png_structp png;
    png_infop info;
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    char message[200];
};

void pngError(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings about damaged ancillary chunks would flood standard error; they change no pixel.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* d = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (count > d->size - d->at)
        png_error(png, "the file ends early");
    std::memcpy(out, d->data + d->at, count);
    d->at += count;
}

// Each phase arms the jump itself: setjmp must be in a frame that is still running when the library
// jumps. Nothing here has a destructor.
bool pngReadHeader(PngDecoder& d) {
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, pngError, pngWarning);
    if (!d.png)
        return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        return false;
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d, pngRead);
    png_read_info(d.png, d.info);
    return true;
}

// Every kind of PNG to 8 bits a sample, grey or RGB: palettes and low depths are expanded, sixteen
// bits scaled down, and alpha (or a transparent colour) dropped: transparency does not change what the
// camera sees of a pixel. Answers the samples a pixel then has, or 0.
int pngSetUp(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png)))
        return 0;
    const int type = png_get_color_type(d.png, d.info);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(d.png, d.info) < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    png_set_scale_16(d.png);
    png_set_strip_alpha(d.png);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const int samples = png_get_channels(d.png, d.info);
    if (png_get_bit_depth(d.png, d.info) != 8 ||
        png_get_rowbytes(d.png, d.info) !=
            std::size_t(png_get_image_width(d.png, d.info)) * std::size_t(samples))
        return 0;
    return samples;
}

bool pngReadRows(PngDecoder& d, png_bytepp rows) {
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_image(d.png, rows);
    return true;
}

std::optional<Decoded> decodePng(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                 fnd::Error* error) {
    PngDecoder d{};
    d.data = bytes.data();
    d.size = bytes.size();
    struct Release {
        PngDecoder& d;
        ~Release() { png_destroy_read_struct(&d.png, &d.info, nullptr); }
    } release{d};
    auto failed = [&] {
        const std::string why = d.message;
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be decoded" + (why.empty() ? "" : ": " + why) + ".");
        return std::nullopt;
    };
    if (!pngReadHeader(d))
        return failed();
    // The header alone: nothing is allocated for a picture larger than a frame.
    const png_uint_32 width = png_get_image_width(d.png, d.info),
                      height = png_get_image_height(d.png, d.info);
    if (tooLarge(width, height)) {
        fail(error, readCorruptFile, tooLargeDescription(path));
        return std::nullopt;
    }
    const int samples = pngSetUp(d);
    if (samples != 1 && samples != 3) {
        if (!*d.message)
            std::snprintf(d.message, sizeof d.message, "its pixels are of no known kind");
        return failed();
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> pixels(count * std::size_t(samples));
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
        rows[y] = pixels.data() + y * std::size_t(width) * std::size_t(samples);
    if (!pngReadRows(d, rows.data()))
        return failed();
    // Colour is weighed into grey here, as for raw pixels.
    if (samples == 3) {
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = lum(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
        pixels.resize(count);
        pixels.shrink_to_fit();
    }
    // What follows the last row (the end chunk, trailing bytes) is not read: the picture is whole.
    return Decoded{int(width), int(height), std::move(pixels)};
}

// Everything libjpeg needs for one picture. The library reports an error by a jump back to the phase
// function that armed it; only plain C data is live between the two, so nothing is left undestroyed.
struct JpegDecoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool tooManyScans;
    char message[JMSG_LENGTH_MAX];
};

JpegDecoder& decoderOf(j_common_ptr info) {
    return *static_cast<JpegDecoder*>(info->client_data);
}

void jpegErrorExit(j_common_ptr info) {
    (*info->err->format_message)(info, decoderOf(info).message);
    std::longjmp(decoderOf(info).jump, 1);
}

// Warnings about damaged data would flood standard error; the picture decodes as far as it can.
void jpegEmitMessage(j_common_ptr, int) {}
void jpegOutputMessage(j_common_ptr) {}

void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > jpegMaxScans) {
        decoderOf(info).tooManyScans = true;
        std::longjmp(decoderOf(info).jump, 1);
    }
}

// Each phase arms the jump itself: setjmp must be in a frame that is still running when the library
// jumps. Nothing here has a destructor.
bool jpegReadHeader(JpegDecoder& d, const std::uint8_t* data, std::size_t size) {
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = jpegErrorExit;
    d.errors.emit_message = jpegEmitMessage;
    d.errors.output_message = jpegOutputMessage;
    d.info.client_data = &d;
    if (setjmp(d.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = jpegMemoryLimit;
    d.progress.progress_monitor = jpegProgress;
    d.info.progress = &d.progress;
    // At the end of the bytes the source hands the decoder an end marker: a cut-off file decodes as
    // far as it goes.
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

bool jpegStart(JpegDecoder& d) {
    if (setjmp(d.jump))
        return false;
    return jpeg_start_decompress(&d.info);
}

bool jpegReadLuminance(JpegDecoder& d, std::uint8_t* luminance) {
    if (setjmp(d.jump))
        return false;
    const JDIMENSION width = d.info.output_width;
    if (d.info.out_color_space == JCS_GRAYSCALE) {
        while (d.info.output_scanline < d.info.output_height) {
            JSAMPROW row = luminance + std::size_t(d.info.output_scanline) * width;
            if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
                return false;
        }
        return true;
    }
    // CMYK as Adobe writes it, inverted: each of C, M and Y times K is the red, green and blue left.
    JSAMPARRAY cmyk =
        (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE, width * 4, 1);
    while (d.info.output_scanline < d.info.output_height) {
        std::uint8_t* out = luminance + std::size_t(d.info.output_scanline) * width;
        if (jpeg_read_scanlines(&d.info, cmyk, 1) != 1)
            return false;
        const JSAMPLE* p = cmyk[0];
        for (JDIMENSION x = 0; x < width; ++x, p += 4) {
            const unsigned k = p[3];
            out[x] = lum((p[0] * k + 127) / 255, (p[1] * k + 127) / 255, (p[2] * k + 127) / 255);
        }
    }
    return true;
}

std::optional<Decoded> decodeJpeg(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                  fnd::Error* error) {
    JpegDecoder d{};
    struct Release {
        JpegDecoder& d;
        ~Release() { jpeg_destroy_decompress(&d.info); }
    } release{d};
    auto failed = [&] {
        std::string why = d.message;
        if (d.tooManyScans)
            why = "it has more than " + std::to_string(jpegMaxScans) + " scans";
        else if (d.errors.msg_code == JERR_NO_BACKING_STORE)
            why = "it needs more than " + std::to_string(jpegMemoryLimit >> 20) + " MiB to decode";
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be decoded" + (why.empty() ? "" : ": " + why) + ".");
        return std::nullopt;
    };
    if (!jpegReadHeader(d, bytes.data(), bytes.size()))
        return failed();
    // The header alone: nothing is allocated for a picture larger than a frame.
    if (tooLarge(d.info.image_width, d.info.image_height)) {
        fail(error, readCorruptFile, tooLargeDescription(path));
        return std::nullopt;
    }
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        break;
    default:
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be decoded: its " +
                 std::to_string(d.info.num_components) + " colour components are of no known kind.");
        return std::nullopt;
    }
    if (!jpegStart(d))
        return failed();
    const int width = int(d.info.output_width), height = int(d.info.output_height);
    std::vector<std::uint8_t> luminance(std::size_t(width) * std::size_t(height));
    if (!jpegReadLuminance(d, luminance.data()))
        return failed();
    // What follows the last row (the end marker, trailing bytes) is not read: the picture is whole.
    return Decoded{width, height, std::move(luminance)};
}

} // namespace

std::optional<Picture> Picture::fromFile(const std::string& path, fnd::Error* error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::is_regular_file(status)) {
        fail(error, std::filesystem::exists(status) ? readUnknown : readNoSuchFile,
             "The picture \"" + path + "\" could not be opened.");
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxFileSize) {
        fail(error, ec ? readUnknown : readCorruptFile,
             "The picture \"" + path + "\" could not be read" + (ec ? "." : ": the file is too large."));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(size);
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        fail(error, readUnknown, "The picture \"" + path + "\" could not be read.");
        return std::nullopt;
    }
    return fromData(bytes, path, error);
}

std::optional<Picture> Picture::fromData(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                         fnd::Error* error) {
    if (bytes.size() > maxFileSize) {
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be read: the file is too large.");
        return std::nullopt;
    }
    std::optional<Decoded> decoded;
    if (isPng(bytes))
        decoded = decodePng(bytes, path, error);
    else if (isJpeg(bytes))
        decoded = decodeJpeg(bytes, path, error);
    else
        fail(error, readCorruptFile, "The file \"" + path + "\" is not a PNG or JPEG picture.");
    if (!decoded)
        return std::nullopt;
    return Picture(decoded->width, decoded->height, std::move(decoded->luminance));
}

std::optional<Picture> Picture::fromPixels(int width, int height, PixelFormat format,
                                           const std::vector<std::uint8_t>& pixels, fnd::Error* error) {
    if (tooLarge(width, height)) {
        fail(error, readCorruptFile,
             "A picture must be between 1 and " + std::to_string(maxDimension) +
                 " pixels on each side, not " + std::to_string(width) + " by " + std::to_string(height) +
                 ".");
        return std::nullopt;
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const int stride = channels(format);
    if (pixels.size() != count * std::size_t(stride)) {
        fail(error, readCorruptFile,
             "A picture of " + std::to_string(width) + " by " + std::to_string(height) + " pixels needs " +
                 std::to_string(count * std::size_t(stride)) + " bytes, not " +
                 std::to_string(pixels.size()) + ".");
        return std::nullopt;
    }
    if (format == PixelFormat::luminance)
        return Picture(width, height, pixels);
    std::vector<std::uint8_t> luminance(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels.data() + i * std::size_t(stride);
        luminance[i] = lum(p[0], p[1], p[2]);
    }
    return Picture(width, height, std::move(luminance));
}

} // namespace av
