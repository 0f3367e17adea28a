#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class LargeTitleDisplayMode { automatic, always, never };

// What a view controller shows in its navigation bar while it is on top.
class NavigationItem : public Object {
public:
    static std::shared_ptr<NavigationItem> create() {
        return std::shared_ptr<NavigationItem>(new NavigationItem);
    }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) {
        m_title = std::move(title);
        changed();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        m_right = std::move(item);
        changed();
    }
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        m_left = std::move(item);
        changed();
    }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) {
        m_hidesBackButton = hides;
        changed();
    }
    LargeTitleDisplayMode largeTitleDisplayMode() const { return m_largeTitleDisplayMode; }
    void setLargeTitleDisplayMode(LargeTitleDisplayMode mode) { m_largeTitleDisplayMode = mode; }

    // Told after the title, a bar button item or the back button's visibility changed: the bar that
    // shows the item rebuilds its views, so that changes made while a screen appears are shown.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    NavigationItem() = default;
    void changed() {
        if (m_onChange)
            m_onChange();
    }
    std::function<void()> m_onChange;
    std::optional<std::string> m_title;
    std::shared_ptr<BarButtonItem> m_right;
    std::shared_ptr<BarButtonItem> m_left;
    bool m_hidesBackButton = false;
    LargeTitleDisplayMode m_largeTitleDisplayMode = LargeTitleDisplayMode::automatic;
};

} // namespace ui
