#pragma once

#include "platform/render/Bitmap.h"

#include <string>

namespace ui {

class View;

// Draws what the phone shows, from the same view and layer state the rest of the platform reads: the
// visible windows back to front, each layer with its presentation values at the clock's current time,
// and the status bar above them. Main thread.
class ScreenRenderer {
public:
    static constexpr double defaultScale = 2;

    // The whole screen at `scale` pixels a point: 750 x 1334 for the portrait phone at 2.
    static Bitmap renderScreen(double scale = defaultScale);
    // One view and its subviews alone, its bounds filling the picture, on a transparent ground.
    static Bitmap renderView(const View& view, double scale = defaultScale);

    // renderScreen written as a PNG file; false (with the reason) when it cannot be written.
    static bool writeScreenshot(const std::string& path, double scale = defaultScale,
                                std::string* error = nullptr);
};

} // namespace ui
