/*
 * Declares ImageView, a view that holds a shared image and a content mode. The image can be
 * swapped at any time with setImage. Its intrinsic content size follows the current image's pixel
 * size, so it changes whenever the image does.
 */
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

// Shows an image. Takes no touches unless told to.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(Rect frame = {});
    static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);

    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) { m_contentMode = mode; }

    // Without an image both dimensions are -1; with an image the size is taken from it on each
    // call.
    Size intrinsicContentSize() const override { return m_image ? m_image->size() : Size{-1, -1}; }

protected:
    explicit ImageView(Rect frame);

private:
    std::shared_ptr<Image> m_image;
    ContentMode m_contentMode = ContentMode::scaleToFill;
};

} // namespace ui
