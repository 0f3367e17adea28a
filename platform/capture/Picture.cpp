#include "platform/capture/Picture.h"

#include <filesystem>
#include <fstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace av {

namespace {

// The Cocoa domain's codes for a file that is missing, unreadable or not what it claims to be.
constexpr long readUnknown = 256;
constexpr long readCorruptFile = 259;
constexpr long readNoSuchFile = 260;
// No PNG or JPEG of a frame's size comes near this.
constexpr std::uintmax_t maxFileSize = 256u << 20;

bool fail(fnd::Error* error, long code, std::string description) {
    if (error)
        *error = {fnd::ErrorDomain::cocoa, code, std::move(description)};
    return false;
}

// The decoder trusts a JPEG's Huffman tables to hold at most 256 codes and writes past its own arrays
// when one claims more, so such a file is refused before it gets there. The file is a JPEG to the
// decoder when it starts with 0xFF, any fill bytes, then 0xD8. Every table marker anywhere in it is
// checked, not only those a walk of the segments would reach, and bytes past the end read as zeros, as
// the decoder reads them.
bool jpegHuffmanTablesFit(const std::vector<std::uint8_t>& bytes) {
    const std::size_t n = bytes.size();
    auto byte = [&](std::size_t at) { return at < n ? bytes[at] : std::uint8_t(0); };
    std::size_t soi = 1;
    while (soi < n && bytes[soi] == 0xFF)
        ++soi;
    if (n < 2 || bytes[0] != 0xFF || byte(soi) != 0xD8)
        return true; // not a JPEG: not this check's business
    for (std::size_t i = soi + 1; i + 1 < n; ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC4)
            continue;
        const std::size_t length = (std::size_t(byte(i + 2)) << 8) | byte(i + 3);
        const std::size_t end = i + 2 + length;
        std::size_t at = i + 4;
        while (at < end) {
            std::size_t codes = 0;
            for (int k = 1; k <= 16; ++k)
                codes += byte(at + std::size_t(k));
            if (codes > 256)
                return false;
            at += 17 + codes;
        }
    }
    return true;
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
        fail(error, readCorruptFile, "The picture \"" + path + "\" could not be read: the file is too large.");
        return std::nullopt;
    }
    if (!jpegHuffmanTablesFit(bytes)) {
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be decoded: a Huffman table of the JPEG holds more than "
             "256 codes.");
        return std::nullopt;
    }
    int width = 0, height = 0, components = 0;
    // Asked before decoding, so that a file claiming a huge size allocates nothing.
    if (bytes.empty() ||
        !stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &components)) {
        fail(error, readCorruptFile, "The file \"" + path + "\" is not a PNG or JPEG picture.");
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension) {
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" is larger than the camera's frame of " +
                 std::to_string(maxDimension) + " by " + std::to_string(maxDimension) + " pixels.");
        return std::nullopt;
    }
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &components, 1);
    if (!pixels) {
        fail(error, readCorruptFile,
             "The picture \"" + path + "\" could not be decoded: " + stbi_failure_reason() + ".");
        return std::nullopt;
    }
    std::vector<std::uint8_t> luminance(pixels, pixels + std::size_t(width) * std::size_t(height));
    stbi_image_free(pixels);
    return Picture(width, height, std::move(luminance));
}

std::optional<Picture> Picture::fromPixels(int width, int height, PixelFormat format,
                                           const std::vector<std::uint8_t>& pixels, fnd::Error* error) {
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension) {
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
