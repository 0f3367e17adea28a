/*
 * Builds bar button items and runs their action when one is tapped while enabled.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                     Action action) {
    auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem);
    item->m_image = std::move(image);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::string title, BarButtonItemStyle style,
                                                     Action action) {
    // A title item goes through the image overload with a null image, then gets its title.
    auto item = create(std::shared_ptr<Image>(), style, std::move(action));
    item->m_title = std::move(title);
    return item;
}

void BarButtonItem::sendAction() {
    if (!m_enabled || !m_action)
        return;
    auto action = m_action;
    // The sender is the item itself; shared_from_this needs the item to be owned by a shared_ptr,
    // which create ensures.
    action(std::static_pointer_cast<BarButtonItem>(shared_from_this()));
}

} // namespace ui
