#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// A bar button as the navigation bar shows it: its item's title (or image) and a tap that sends the
// item's action. The back button is one without an item.
class BarButtonItemView : public Control {
public:
    static std::shared_ptr<BarButtonItemView> create(std::shared_ptr<BarButtonItem> item,
                                                     std::function<void()> onTap) {
        auto v = std::shared_ptr<BarButtonItemView>(new BarButtonItemView);
        v->m_item = std::move(item);
        v->m_onTap = std::move(onTap);
        if (v->m_item) {
            v->setAccessibilityIdentifier(v->m_item->accessibilityIdentifier());
            if (v->m_item->image() && !v->m_item->image()->name().empty())
                v->setAccessibilityLabel(v->m_item->image()->name());
        }
        return v;
    }
    std::optional<std::string> visibleText() const override {
        if (m_title)
            return m_title;
        return m_item ? m_item->title() : std::nullopt;
    }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::shared_ptr<BarButtonItem> item() const { return m_item; }

protected:
    void tapped() override {
        Control::tapped();
        if (m_item)
            m_item->sendAction();
        if (m_onTap)
            m_onTap();
    }

private:
    BarButtonItemView() : Control({}) {}
    std::shared_ptr<BarButtonItem> m_item;
    std::function<void()> m_onTap;
    std::optional<std::string> m_title;
};

} // namespace ui
