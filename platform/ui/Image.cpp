/*
 * Creates images and finds image files by name. Lookups go first to a process-wide search
 * directory and then to the main bundle's path. Inside a directory, findIn tries plain files and
 * then an asset-catalogue folder in a fixed order. The size is read only from a PNG header, so
 * other formats get a zero size.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <fstream>

namespace ui {

// Function-local static: one directory shared by every lookup, empty until setSearchDirectory is
// called.
static std::string& searchDirectory() {
    static std::string directory;
    return directory;
}

void Image::setSearchDirectory(std::string directory) {
    searchDirectory() = std::move(directory);
}

std::shared_ptr<Image> Image::create() {
    return std::shared_ptr<Image>(new Image);
}

std::shared_ptr<Image> Image::create(std::string name, Size size, std::string path) {
    auto image = std::shared_ptr<Image>(new Image);
    image->m_name = std::move(name);
    image->m_size = size;
    image->m_path = std::move(path);
    return image;
}

// The pixel size of a PNG file, read from its header; zero when it is not one.
static Size pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // A file shorter than 24 bytes fails this read and gets a zero size.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return {};
    if (header[0] != 0x89 || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {};
    // Reads a big-endian 32-bit value. The PNG header holds the width at byte 16 and the height at
    // byte 20.
    auto be = [&](int at) {
        return double((unsigned(header[at]) << 24) | (unsigned(header[at + 1]) << 16) |
                      (unsigned(header[at + 2]) << 8) | unsigned(header[at + 3]));
    };
    return {be(16), be(20)};
}

static std::shared_ptr<Image> findIn(const std::string& directory, const std::string& name) {
    // Names containing ".." are refused, so a lookup cannot climb out of the directory.
    if (directory.empty() || name.empty() || name.find("..") != std::string::npos)
        return nullptr;
    namespace fs = std::filesystem;
    // For "logo" the order is logo.png, logo.jpg, logo.jpeg, logo.pdf, logo, logo.imageset, and
    // then the same names under Images/. The first regular file found wins.
    for (const char* folder : {"", "Images/"})
        for (const char* ext : {".png", ".jpg", ".jpeg", ".pdf", ""}) {
            fs::path candidate = fs::path(directory) / (std::string(folder) + name + ext);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec))
                return Image::create(name, pngSize(candidate.string()), candidate.string());
            fs::path set = fs::path(directory) / (std::string(folder) + name + ".imageset");
            // The asset-catalogue folder is checked only on the extensionless pass, after every
            // file in that folder. Directory iteration order is unspecified, so with several .png
            // or .pdf files any one of them may be picked.
            if (*ext == 0 && fs::is_directory(set, ec))
                for (const auto& entry : fs::directory_iterator(set, ec))
                    if (entry.path().extension() == ".png" || entry.path().extension() == ".pdf")
                        return Image::create(name, pngSize(entry.path().string()), entry.path().string());
        }
    return nullptr;
}

std::shared_ptr<Image> Image::named(const std::string& name, const fnd::Bundle& bundle) {
    return findIn(bundle.bundlePath(), name);
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    // The search directory takes precedence; the main bundle is tried only when the search
    // directory is empty or has no match.
    if (!searchDirectory().empty())
        if (auto image = findIn(searchDirectory(), name))
            return image;
    return named(name, *fnd::Bundle::main());
}

std::shared_ptr<Image> Image::withRenderingMode(ImageRenderingMode mode) const {
    // Copy-constructs every field, so name, path and size stay the same and only the rendering
    // mode differs.
    auto copy = std::shared_ptr<Image>(new Image(*this));
    copy->m_renderingMode = mode;
    return copy;
}

} // namespace ui
