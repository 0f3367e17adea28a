/*
 * A view backed by a gradient layer. The two stored colours go to the layer as a two-stop list
 * whenever either changes, and the stored radius goes to the layer's corner radius whenever it is
 * set. Storyboard values pass through setValueForKey, which checks the types of the three own keys
 * before handing them on to View.
 */
#include "Orvitane/GradientView.h"

std::shared_ptr<GradientView> GradientView::create(ui::Rect frame) {
    return std::shared_ptr<GradientView>(new GradientView(frame));
}

std::shared_ptr<GradientView> GradientView::create(const ui::Coder& coder) {
    return create(coder.frame());
}

// Handing View a new gradient layer makes it the view's backing layer; gradientLayer relies on
// this when it static-casts layer(). Both colours start clear, so nothing is drawn until a colour
// is set.
GradientView::GradientView(ui::Rect frame) : View(frame, ui::GradientLayer::create()) {
    // The border is left at the layer's own radius until one is set.
    configureGradientLayer();
}

void GradientView::setCornerRadius(double cornerRadius) {
    m_cornerRadius = cornerRadius;
    configureBorder();
}

void GradientView::setFirstColor(ui::Color color) {
    m_firstColor = color;
    configureGradientLayer();
}

void GradientView::setSecondColor(ui::Color color) {
    m_secondColor = color;
    configureGradientLayer();
}

// Each setter repaints, so the layer is updated twice. Example: alpha 0.5 on opaque red and opaque
// blue leaves red and blue at half alpha.
void GradientView::setAlpha(double alpha) {
    setFirstColor(m_firstColor.withAlphaComponent(alpha));
    setSecondColor(m_secondColor.withAlphaComponent(alpha));
}

std::shared_ptr<ui::GradientLayer> GradientView::gradientLayer() const {
    return std::static_pointer_cast<ui::GradientLayer>(layer());
}

// Only the type is checked: cornerRadius given as the string "8" is refused, but any number,
// negative included, passes on.
bool GradientView::setValueForKey(const std::string& key, const ui::Value& value) {
    if ((key == "firstColor" || key == "secondColor") && !ui::Color::fromJson(value.json))
        return false;
    if (key == "cornerRadius" && !value.json.is_number())
        return false;
    return View::setValueForKey(key, value);
}

void GradientView::configureGradientLayer() {
    gradientLayer()->setColors({m_firstColor, m_secondColor});
}

void GradientView::configureBorder() {
    layer()->setCornerRadius(m_cornerRadius);
}
