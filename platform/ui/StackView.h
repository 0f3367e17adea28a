/*
 * Declares the stack view's layout options and state: the enums name the axis, distribution and
 * alignment choices, and the class stores them with the arranged list that layoutSubviews reads.
 */
#pragma once

#include "platform/ui/View.h"

#include <vector>

namespace ui {

enum class LayoutAxis { horizontal, vertical };
// layoutSubviews treats fillEqually specially and lays out the other values the same way.
enum class StackViewDistribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
// Placement across the axis; leading puts the view at offset 0 (the top or the left side).
enum class StackViewAlignment { fill, leading, center, trailing };

// Lays its arranged subviews out in a row or a column, one after the other with the spacing between;
// hidden arranged views take no room.
class StackView : public View {
public:
    static std::shared_ptr<StackView> create(Rect frame = {});
    // Adds each view in order through addArrangedSubview, so null and repeated entries are
    // dropped; the frame starts empty.
    static std::shared_ptr<StackView> create(std::vector<std::shared_ptr<View>> arrangedSubviews);

    // Layout order; hidden views stay in the list but take no room.
    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return m_arranged; }
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void removeArrangedSubview(const std::shared_ptr<View>& view);
    LayoutAxis axis() const { return m_axis; }
    void setAxis(LayoutAxis axis);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    StackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(StackViewDistribution distribution);
    StackViewAlignment alignment() const { return m_alignment; }
    void setAlignment(StackViewAlignment alignment);

    void layoutSubviews() override;

protected:
    // Protected, so stack views are made only through create.
    explicit StackView(Rect frame) : View(frame) {}

private:
    // Each view added here is also made a subview.
    std::vector<std::shared_ptr<View>> m_arranged;
    LayoutAxis m_axis = LayoutAxis::horizontal;
    double m_spacing = 0;
    StackViewDistribution m_distribution = StackViewDistribution::fill;
    StackViewAlignment m_alignment = StackViewAlignment::fill;
};

} // namespace ui
