#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace av {

enum class PixelFormat { luminance, rgb, rgba };

// One still picture held up to the camera, kept as 8-bit luminance: the only thing code detection
// looks at. Immutable once made; can be shared between threads.
class Picture {
public:
    // The largest side a frame of the camera can have; bigger pictures are refused, not scaled.
    static constexpr int maxDimension = 8192;

    // A PNG or JPEG file. Fails (with an error in the Cocoa domain when asked) when the file cannot
    // be read, is not such an image, is larger than a frame, or is a JPEG of absurd cost to decode (too
    // many scans, too much memory). A JPEG cut off decodes as far as it goes; a PNG cut off fails.
    static std::optional<Picture> fromFile(const std::string& path, fnd::Error* error = nullptr);
    // The bytes of a PNG or JPEG file; `name` names it in the error's description.
    static std::optional<Picture> fromData(const std::vector<std::uint8_t>& bytes,
                                           const std::string& name = "data", fnd::Error* error = nullptr);
    // Raw pixels, rows top to bottom without padding. Fails when the sizes and the data do not agree.
    static std::optional<Picture> fromPixels(int width, int height, PixelFormat format,
                                             const std::vector<std::uint8_t>& pixels,
                                             fnd::Error* error = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& luminance() const { return m_luminance; }

private:
    Picture(int width, int height, std::vector<std::uint8_t> luminance)
        : m_width(width), m_height(height), m_luminance(std::move(luminance)) {}

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_luminance;
};

} // namespace av
