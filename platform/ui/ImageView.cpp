/*
 * Factory functions for ImageView. A view built from an image takes the image's pixel size as its
 * frame, and every image view starts with user interaction disabled.
 */
#include "platform/ui/ImageView.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(Rect frame) {
    return std::shared_ptr<ImageView>(new ImageView(frame));
}

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image) {
    // A null image gives a zero-sized frame at the origin.
    Size s = image ? image->size() : Size{};
    auto v = create(Rect{{0, 0}, s});
    v->m_image = std::move(image);
    return v;
}

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

} // namespace ui
