#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class BarButtonItemStyle { plain, done };

// A button of a navigation bar, with a title or an image and a target-action. The navigation bar shows
// it as a view (class "BarButtonItemView") that the input API can tap.
class BarButtonItem : public Object {
public:
    using Action = std::function<void(const std::shared_ptr<BarButtonItem>& sender)>;

    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                 Action action);
    static std::shared_ptr<BarButtonItem> create(std::string title, BarButtonItemStyle style, Action action);
    // Target-action: the target is held weakly; the action runs only while the target lives.
    template <class T>
    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                 const std::shared_ptr<T>& target, void (T::*action)()) {
        std::weak_ptr<T> weak = target;
        return create(std::move(image), style, [weak, action](const std::shared_ptr<BarButtonItem>&) {
            if (auto t = weak.lock())
                ((*t).*action)();
        });
    }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    BarButtonItemStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::optional<std::string>& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::optional<std::string> identifier) {
        m_accessibilityIdentifier = std::move(identifier);
    }

    // What a tap does: the action, when the item is enabled.
    void sendAction();

private:
    BarButtonItem() = default;
    std::optional<std::string> m_title;
    std::shared_ptr<Image> m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::plain;
    Action m_action;
    bool m_enabled = true;
    std::optional<std::string> m_accessibilityIdentifier;
};

} // namespace ui
