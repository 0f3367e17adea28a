#pragma once

#include "platform/ui/Color.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// A drawn picture: 8-bit RGBA pixels (a cairo image surface), read pixel by pixel or written as PNG.
class Bitmap {
public:
    // A transparent picture of the size in pixels.
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The colour at a pixel, not premultiplied; clear outside the picture.
    Color pixel(int x, int y) const;

    // Writes the picture as a PNG file; false (with the reason) when it cannot.
    bool writePng(const std::string& path, std::string* error = nullptr) const;

    cairo_surface_t* surface() const { return m_surface; }

private:
    int m_width = 0;
    int m_height = 0;
    cairo_surface_t* m_surface = nullptr;
};

} // namespace ui
