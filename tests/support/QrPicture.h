#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A picture with QR codes on it, drawn by zxing-cpp's writer: 8-bit grey, black codes on white, rows
// top to bottom. Written to PNG or JPEG files for what reads pictures from files.
class QrPicture {
public:
    // One code filling a square of `size` pixels, quiet zone included.
    static QrPicture code(const std::string& text, int size = 240);
    // One code holding raw bytes, not text.
    static QrPicture binaryCode(const std::vector<std::uint8_t>& bytes, int size = 240);
    // Codes side by side, `gap` white pixels apart and around.
    static QrPicture codes(const std::vector<std::string>& texts, int size = 240, int gap = 40);
    // A picture without any code.
    static QrPicture blank(int width = 320, int height = 240, std::uint8_t grey = 255);

    // This picture put on a white one of the given size, its top-left corner at (x, y).
    QrPicture placedOn(int width, int height, int x, int y) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

    bool writePng(const std::string& path) const;
    bool writeJpeg(const std::string& path, int quality = 90) const;

private:
    QrPicture(int width, int height, std::vector<std::uint8_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace support
