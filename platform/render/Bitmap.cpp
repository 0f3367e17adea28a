/*
 * Owns one cairo ARGB32 image surface together with its size, hands the surface over on move and
 * destroys it once. pixel reads a stored premultiplied pixel and divides the alpha out. writePng
 * passes the surface to cairo's PNG writer and reports cairo's status text.
 */
#include "platform/render/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ui {

// Sizes below 1 are raised to 1, e.g. (0, -5) makes a 1x1 picture.
Bitmap::Bitmap(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height)) {}

Bitmap::~Bitmap() {
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_surface(std::exchange(other.m_surface, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_width = other.m_width;
        m_height = other.m_height;
        m_surface = std::exchange(other.m_surface, nullptr);
    }
    return *this;
}

Color Bitmap::pixel(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Color::clear();
    // Flushes so that pending drawing lands in the memory read below.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // Rows are stride bytes apart, which may be more than width * 4. Each pixel is one
    // native-endian 32-bit word with alpha in the top byte.
    const auto p = *reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride) +
                                                           std::size_t(x) * 4);
    const double a = double((p >> 24) & 0xff) / 255;
    if (a == 0)
        return Color::clear();
    // Divides the alpha out, e.g. stored red 0x40 at alpha 0x80 gives (64/255)/(128/255) = 0.5.
    // The result is clamped to 1 against rounding.
    auto channel = [&](int shift) { return std::min(1.0, double((p >> shift) & 0xff) / 255 / a); };
    return {channel(16), channel(8), channel(0), a};
}

bool Bitmap::writePng(const std::string& path, std::string* error) const {
    // A null surface is reported as CAIRO_STATUS_NULL_POINTER, so the error text still comes from
    // cairo.
    cairo_status_t status =
        m_surface ? cairo_surface_write_to_png(m_surface, path.c_str()) : CAIRO_STATUS_NULL_POINTER;
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    if (error)
        *error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
    return false;
}

} // namespace ui
