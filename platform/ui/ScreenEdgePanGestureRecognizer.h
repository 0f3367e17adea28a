#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum class RectEdge { none, top, left, bottom, right, all };

// A pan that starts at an edge of the screen: the navigation controller's swipe back. It begins once
// the finger has moved inwards from the edge, changes as it moves, and ends when it lifts.
class ScreenEdgePanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double edgeWidth = 20;
    static constexpr double beginDistance = 10;

    static std::shared_ptr<ScreenEdgePanGestureRecognizer> create(Action action = {});

    RectEdge edges() const { return m_edges; }
    void setEdges(RectEdge edges) { m_edges = edges; }
    // How far the finger moved from where it landed, in the view's coordinates.
    Point translation() const { return m_translation; }
    Point startLocation() const { return m_start; }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    void reset() override;

protected:
    ScreenEdgePanGestureRecognizer() = default;

private:
    RectEdge m_edges = RectEdge::left;
    Point m_start;
    Point m_translation;
};

} // namespace ui
