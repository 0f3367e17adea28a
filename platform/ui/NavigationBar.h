#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

enum class BarMetrics { defaultMetrics, compact, defaultPrompt, compactPrompt };

// The bar at the top of a navigation controller: the top screen's title, a back button when there is
// a screen to go back to, and the top screen's bar button items, each a view the input API can tap.
class NavigationBar : public View {
public:
    static constexpr double height = 44;
    static constexpr double largeTitleHeight = 96;
    static constexpr double compactHeight = 32;
    // Where the bar sits on the main screen as it is now: below the status bar in portrait; at the top
    // and compact in landscape, where the phone shows no status bar.
    static Rect frameOnScreen(double width, bool largeTitles);

    static std::shared_ptr<NavigationBar> create(Rect frame = {});

    void setBackgroundImage(std::shared_ptr<Image> image, BarMetrics forBarMetrics);
    std::shared_ptr<Image> backgroundImage(BarMetrics forBarMetrics) const;
    std::shared_ptr<Image> shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::shared_ptr<Image> image) { m_shadowImage = std::move(image); }
    bool prefersLargeTitles() const { return m_prefersLargeTitles; }
    void setPrefersLargeTitles(bool large);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }
    std::optional<Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<Color> color) { m_barTintColor = color; }
    // How the title is drawn; what is absent keeps the platform's (black, 17 pt semibold).
    struct TitleTextAttributes {
        std::optional<Color> foregroundColor;
        std::optional<double> fontSize;
        bool operator==(const TitleTextAttributes&) const = default;
    };
    const TitleTextAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(TitleTextAttributes attributes);

    // The items of the stack, bottom to top; the bar shows the top one.
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    // Rebuilds the views of the top item (its bar buttons may have changed).
    void refresh();
    // Told when the back button is tapped.
    void setOnBack(std::function<void()> onBack) { m_onBack = std::move(onBack); }

    void layoutSubviews() override;

protected:
    explicit NavigationBar(Rect frame);

private:
    std::map<BarMetrics, std::shared_ptr<Image>> m_backgroundImages;
    std::shared_ptr<Image> m_shadowImage;
    bool m_prefersLargeTitles = false;
    bool m_translucent = true;
    std::optional<Color> m_barTintColor;
    TitleTextAttributes m_titleTextAttributes;
    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::function<void()> m_onBack;
};

} // namespace ui
