#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

// A layer: the state a view shows. Model values are what was set; presentation values are what the
// screen shows now, with the layer's animations applied at the current time of the clock.
//
// Animatable key paths: "opacity", "cornerRadius", "frame", "bounds", "position", "backgroundColor".
class Layer : public Object {
public:
    static std::shared_ptr<Layer> create();
    ~Layer() override;

    Rect frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return {m_boundsOrigin, m_frame.size}; }
    virtual void setBounds(const Rect& bounds);
    Point position() const { return m_frame.center(); }
    void setPosition(Point center);

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // A line of the width drawn inside the layer's edge, above its content and sublayers.
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    std::optional<Color> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<Color> color) { m_borderColor = color; }

    // The layer whose filled area decides where this layer shows; replaces any previous mask.
    std::shared_ptr<Layer> mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer> mask) { m_mask = std::move(mask); }

    // Sublayers that are not the layers of subviews (a camera preview, a gradient).
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t at);
    void removeFromSuperlayer();
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }

    // The view this layer backs, or null for a free-standing layer.
    View* view() const { return m_view; }

    // Adds an animation, starting now (plus its begin time). An animation under the same key replaces the
    // previous one, which stops unfinished. An empty key makes a key of its own.
    void addAnimation(const std::shared_ptr<Animation>& animation, std::string key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animation(const std::string& forKey) const;
    std::vector<std::string> animationKeys() const;
    // Animations of all layers that have not reached their end yet (main thread).
    static int animationsInFlight();

    // Model and presentation values by key path (numbers, or [x, y, w, h] / [x, y] / [r, g, b, a]).
    virtual nlohmann::json modelValue(const std::string& keyPath) const;
    virtual bool setModelValue(const std::string& keyPath, const nlohmann::json& value);
    nlohmann::json presentationValue(const std::string& keyPath) const;
    float presentationOpacity() const;
    Rect presentationFrame() const;

protected:
    Layer() = default;

private:
    friend class View;
    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        fnd::TimePoint begin{};
        fnd::RunLoop::TimerId endTimer = 0;
        bool started = false;
        bool ended = false;
    };
    void finish(const std::shared_ptr<Animation>& animation);
    void stop(Running& running, bool finished);

    Rect m_frame;
    Point m_boundsOrigin;
    float m_opacity = 1.0f;
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
    std::optional<Color> m_backgroundColor;
    bool m_hidden = false;
    double m_borderWidth = 0;
    std::optional<Color> m_borderColor = Color::black();
    std::shared_ptr<Layer> m_mask;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::weak_ptr<Layer> m_superlayer;
    View* m_view = nullptr;
    std::vector<Running> m_animations;
    std::uint64_t m_nextKey = 1;
};

} // namespace ui
