#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace fnd {
class Bundle;
}

namespace ui {

enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// An image. Headless: it keeps its name, the file it came from and its pixel size, nothing more.
class Image : public Object {
public:
    // An empty image (no content).
    static std::shared_ptr<Image> create();
    static std::shared_ptr<Image> create(std::string name, Size size, std::string path = {});
    // The image of that name in the package: a .png, .jpg or .pdf file of that name, also inside an
    // "Images/" folder or an asset catalogue folder "<name>.imageset". Null when there is none.
    static std::shared_ptr<Image> named(const std::string& name);
    static std::shared_ptr<Image> named(const std::string& name, const fnd::Bundle& bundle);
    // Where named() looks when there is no main bundle (tests, before the package is installed).
    static void setSearchDirectory(std::string directory);

    const std::string& name() const { return m_name; }
    const std::string& path() const { return m_path; }
    Size size() const { return m_size; }
    bool isEmpty() const { return m_name.empty() && m_path.empty(); }
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    // A copy with the rendering mode.
    std::shared_ptr<Image> withRenderingMode(ImageRenderingMode mode) const;

private:
    Image() = default;
    std::string m_name;
    std::string m_path;
    Size m_size;
    ImageRenderingMode m_renderingMode = ImageRenderingMode::automatic;
};

} // namespace ui
