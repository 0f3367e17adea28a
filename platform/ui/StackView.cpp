/*
 * Keeps an ordered list of arranged subviews, each also added as an ordinary subview, and places
 * them in layoutSubviews. Every setter and list change calls setNeedsLayout, so the next layout
 * pass reflows the stack. Layout reads the axis, spacing, distribution and alignment; of the
 * distributions, only fillEqually changes the lengths.
 */
#include "platform/ui/StackView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<StackView> StackView::create(Rect frame) {
    return std::shared_ptr<StackView>(new StackView(frame));
}

std::shared_ptr<StackView> StackView::create(std::vector<std::shared_ptr<View>> arrangedSubviews) {
    auto s = create(Rect{});
    for (const auto& v : arrangedSubviews)
        s->addArrangedSubview(v);
    return s;
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) {
    // Null views and views already arranged are ignored.
    if (!view || std::find(m_arranged.begin(), m_arranged.end(), view) != m_arranged.end())
        return;
    m_arranged.push_back(view);
    addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) {
    // Removes the view only from the arranged list; it stays a subview.
    m_arranged.erase(std::remove(m_arranged.begin(), m_arranged.end(), view), m_arranged.end());
    setNeedsLayout();
}

void StackView::setAxis(LayoutAxis axis) {
    m_axis = axis;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
    m_spacing = spacing;
    setNeedsLayout();
}

void StackView::setDistribution(StackViewDistribution distribution) {
    m_distribution = distribution;
    setNeedsLayout();
}

void StackView::setAlignment(StackViewAlignment alignment) {
    m_alignment = alignment;
    setNeedsLayout();
}

// Example: horizontal, width 300, spacing 10, three shown views with fillEqually: totalSpacing is
// 20, each length is (300−20)/3 ≈ 93.33, and x runs 0, 103.33, 206.67.
void StackView::layoutSubviews() {
    std::vector<std::shared_ptr<View>> shown;
    for (const auto& v : m_arranged)
        if (!v->isHidden())
            shown.push_back(v);
    // Returning here also keeps size()−1 from wrapping around on an empty unsigned count.
    if (shown.empty())
        return;
    Rect b = bounds();
    bool vertical = m_axis == LayoutAxis::vertical;
    double along = vertical ? b.height() : b.width();
    double across = vertical ? b.width() : b.height();
    double totalSpacing = m_spacing * double(shown.size() - 1);
    // Each view keeps its own length along the axis (intrinsic size first); fillEqually shares the room.
    std::vector<double> lengths;
    for (const auto& v : shown) {
        Size intrinsic = v->intrinsicContentSize();
        // A negative intrinsic length means none, so the view's current frame length is kept.
        double own = vertical ? (intrinsic.height >= 0 ? intrinsic.height : v->frame().height())
                              : (intrinsic.width >= 0 ? intrinsic.width : v->frame().width());
        lengths.push_back(own);
    }
    if (m_distribution == StackViewDistribution::fillEqually)
        std::fill(lengths.begin(), lengths.end(), (along - totalSpacing) / double(shown.size()));
    double position = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& v = shown[i];
        double ownAcross = vertical ? v->frame().width() : v->frame().height();
        // Fill stretches the view across the stack; leading keeps offset 0. For center with across
        // 44 and own 20 the offset is 12; trailing gives 24.
        double size = m_alignment == StackViewAlignment::fill ? across : ownAcross;
        double offset = 0;
        if (m_alignment == StackViewAlignment::center)
            offset = (across - size) / 2;
        else if (m_alignment == StackViewAlignment::trailing)
            offset = across - size;
        v->setFrame(vertical ? Rect{offset, position, size, lengths[i]}
                             : Rect{position, offset, lengths[i], size});
        position += lengths[i] + m_spacing;
    }
}

} // namespace ui
