/*
 * Draws QR codes with ZXing's MultiFormatWriter and turns the bit matrix into one grey byte per
 * pixel. It builds larger pictures by copying these pixels row by row into a blank canvas, and
 * writes files with stb_image_write, compiled into this file as static functions. Every picture
 * stores its pixels row by row, width bytes to a row.
 */
#include "tests/support/QrPicture.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace support {

namespace {

// Starts all white (255) and sets each module that is set in the matrix to black (0), at index y *
// width + x.
std::vector<std::uint8_t> toPixels(const ZXing::BitMatrix& matrix) {
    std::vector<std::uint8_t> pixels(std::size_t(matrix.width()) * std::size_t(matrix.height()), 255);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                pixels[std::size_t(y) * std::size_t(matrix.width()) + std::size_t(x)] = 0;
    return pixels;
}

} // namespace

QrPicture QrPicture::code(const std::string& text, int size) {
    auto matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text, size, size);
    return QrPicture(matrix.width(), matrix.height(), toPixels(matrix));
}

QrPicture QrPicture::binaryCode(const std::vector<std::uint8_t>& bytes, int size) {
    // In binary mode each character stands for one byte.
    std::wstring content(bytes.begin(), bytes.end());
    // BINARY encoding makes the writer take each wide character as one byte, not as text to
    // encode.
    auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::BINARY)
                      .setMargin(4)
                      .encode(content, size, size);
    return QrPicture(matrix.width(), matrix.height(), toPixels(matrix));
}

QrPicture QrPicture::codes(const std::vector<std::string>& texts, int size, int gap) {
    std::vector<QrPicture> parts;
    // Width begins with the leading gap and adds each code plus the gap after it. Two codes 240
    // pixels wide with gap 40 give 40 + 280 + 280 = 600. The height is the tallest code plus a gap
    // above and below.
    int width = gap, height = 0;
    for (const auto& text : texts) {
        parts.push_back(code(text, size));
        width += parts.back().width() + gap;
        height = std::max(height, parts.back().height());
    }
    auto picture = blank(width, height + 2 * gap);
    int x = gap;
    // Each code is copied starting at row gap, so shorter codes are top-aligned and white remains
    // below them.
    for (const auto& part : parts) {
        for (int row = 0; row < part.height(); ++row)
            std::copy_n(part.m_pixels.begin() + std::ptrdiff_t(row) * part.width(), part.width(),
                        picture.m_pixels.begin() + std::ptrdiff_t(row + gap) * width + x);
        x += part.width() + gap;
    }
    return picture;
}

// With no texts, codes() comes here and returns a white picture gap wide and 2 * gap high.
QrPicture QrPicture::blank(int width, int height, std::uint8_t grey) {
    return QrPicture(width, height,
                     std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), grey));
}

QrPicture QrPicture::placedOn(int width, int height, int x, int y) const {
    // Throws unless the whole picture lies inside the canvas, so the row copies below stay in
    // range.
    if (x < 0 || y < 0 || x + m_width > width || y + m_height > height)
        throw std::invalid_argument("the picture does not fit where it is placed");
    auto canvas = blank(width, height);
    for (int row = 0; row < m_height; ++row)
        std::copy_n(m_pixels.begin() + std::ptrdiff_t(row) * m_width, m_width,
                    canvas.m_pixels.begin() + std::ptrdiff_t(row + y) * width + x);
    return canvas;
}

bool QrPicture::writePng(const std::string& path) const {
    // One channel, with a row stride of m_width bytes; returns false when stb cannot write the
    // file.
    return stbi_write_png(path.c_str(), m_width, m_height, 1, m_pixels.data(), m_width) != 0;
}

bool QrPicture::writeJpeg(const std::string& path, int quality) const {
    return stbi_write_jpg(path.c_str(), m_width, m_height, 1, m_pixels.data(), quality) != 0;
}

} // namespace support
