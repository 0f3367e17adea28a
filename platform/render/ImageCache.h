#pragma once

#include <map>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// Decoded image files (PNG or JPEG) as cairo surfaces, kept by path for the life of the process, so
// that a screen drawn again does not decode again. Main thread.
class ImageCache {
public:
    static ImageCache& shared();

    // The file's pixels, or null when it cannot be read as a picture. The cache keeps the surface.
    cairo_surface_t* surface(const std::string& path);

private:
    ImageCache() = default;
    ~ImageCache();
    std::map<std::string, cairo_surface_t*> m_surfaces;
};

} // namespace ui
