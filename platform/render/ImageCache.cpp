/*
 * Decodes PNG and JPEG files with stb_image into cairo surfaces and keeps them by path in a
 * process-wide cache. surface looks in the map first, else decodes and stores the result,
 * including null for a failed decode. decode refuses empty or oversized files and oversized
 * dimensions before decoding, then converts the RGBA bytes into cairo's premultiplied ARGB32
 * words.
 */
#include "platform/render/ImageCache.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace ui {

namespace {

// Larger files are no image a phone screen shows.
constexpr std::uintmax_t maxFileSize = 64u << 20;
// A width or height above this is refused before any pixels are decoded.
constexpr int maxSide = 8192;

cairo_surface_t* decode(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > maxFileSize)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory, and stb reads from this buffer because STBI_NO_STDIO is
    // defined.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    // Reads only the header for the dimensions, so at most 8192 x 8192 x 4 bytes (256 MiB) are
    // decoded.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 ||
        w > maxSide || h > maxSide)
        return nullptr;
    // The final 4 asks for RGBA output whatever channel count n the file has.
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!rgba)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // Destination rows step by cairo's stride, while source rows are packed at w * 4 bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        const unsigned char* src = rgba + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x, src += 4) {
            // cairo keeps premultiplied alpha.
            const unsigned a = src[3];
            // Rounds the premultiplied value, e.g. c = 200 at a = 128 gives (25600 + 127) / 255 =
            // 100.
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            // Red goes to bits 16-23, green to 8-15 and blue to 0-7, below alpha, which is cairo's
            // ARGB32 layout.
            row[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
        }
    }
    stbi_image_free(rgba);
    // Tells cairo that its pixel memory was written directly.
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

ImageCache& ImageCache::shared() {
    // Made on first use and never deleted.
    static ImageCache* cache = new ImageCache;
    return *cache;
}

ImageCache::~ImageCache() {
    for (auto& [path, surface] : m_surfaces)
        if (surface)
            cairo_surface_destroy(surface);
}

cairo_surface_t* ImageCache::surface(const std::string& path) {
    // An empty path returns null without adding a map entry.
    if (path.empty())
        return nullptr;
    if (auto it = m_surfaces.find(path); it != m_surfaces.end())
        return it->second;
    cairo_surface_t* s = decode(path);
    // A failed decode is stored as null too, so an unreadable path is not read again.
    m_surfaces.emplace(path, s);
    return s;
}

} // namespace ui
