#include "Orvitane/QRMaskView.h"

#include "platform/ui/ShapeLayer.h"

std::shared_ptr<QRMaskView> QRMaskView::create(ui::Rect frame) {
    return std::shared_ptr<QRMaskView>(new QRMaskView(frame));
}

std::shared_ptr<QRMaskView> QRMaskView::create(const ui::Coder& coder) {
    return create(coder.frame());
}

void QRMaskView::mask(const ui::Rect& rect) {
    m_userRect = rect;
    const auto size = bounds().size;
    // Under the even-odd rule the frame around the square is filled (the view shows) and the square
    // itself is not (the view is see-through there). The frame reaches far past the view's edges.
    auto path = ui::BezierPath::roundedRect(rect, cornerRadius);
    path.append(ui::BezierPath::rect({-size.width, -size.height, 3 * size.width, 3 * size.height}));
    auto shape = ui::ShapeLayer::create();
    shape->setFillRule(ui::FillRule::evenOdd);
    shape->setPath(path);
    layer()->setMask(shape);
}

void QRMaskView::setBounds(const ui::Rect& bounds) {
    View::setBounds(bounds);
    if (m_userRect)
        mask(*m_userRect);
}
