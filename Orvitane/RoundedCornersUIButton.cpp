/*
 * Both factories reach the constructor, which rounds the layer once from the starting frame.
 */
#include "Orvitane/RoundedCornersUIButton.h"

std::shared_ptr<RoundedCornersUIButton> RoundedCornersUIButton::create(ui::Rect frame) {
    return std::shared_ptr<RoundedCornersUIButton>(new RoundedCornersUIButton(frame));
}

std::shared_ptr<RoundedCornersUIButton> RoundedCornersUIButton::create(const ui::Coder& coder) {
    return create(coder.frame());
}

RoundedCornersUIButton::RoundedCornersUIButton(ui::Rect frame) : Button(frame) {
    setupLayout();
}

void RoundedCornersUIButton::setupLayout() {
    // A 44-high frame gives a radius of 22; a zero frame gives 0.
    layer()->setCornerRadius(frame().height() / 2);
}
