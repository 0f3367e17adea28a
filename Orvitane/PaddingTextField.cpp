/*
 * Insets the field's text, placeholder and editing areas by four paddings, and refuses storyboard
 * padding values that are not numbers.
 */
#include "Orvitane/PaddingTextField.h"

std::shared_ptr<PaddingTextField> PaddingTextField::create(ui::Rect frame) {
    return std::shared_ptr<PaddingTextField>(new PaddingTextField(frame));
}

std::shared_ptr<PaddingTextField> PaddingTextField::create(const ui::Coder& coder) {
    return create(coder.frame());
}

// Example: bounds (0, 0, 200, 40) with every padding 8 give (8, 8, 184, 24).
ui::Rect PaddingTextField::textRect(const ui::Rect& forBounds) const {
    return forBounds.inset(createPaddingInsets());
}

ui::Rect PaddingTextField::placeholderRect(const ui::Rect& forBounds) const {
    return forBounds.inset(createPaddingInsets());
}

ui::Rect PaddingTextField::editingRect(const ui::Rect& forBounds) const {
    return forBounds.inset(createPaddingInsets());
}

bool PaddingTextField::setValueForKey(const std::string& key, const ui::Value& value) {
    const bool isPadding =
        key == "paddingTop" || key == "paddingRight" || key == "paddingBottom" || key == "paddingLeft";
    // Only non-number paddings are refused here. Numbers, and every other key, go to the base
    // class.
    if (isPadding && !value.json.is_number())
        return false;
    return TextField::setValueForKey(key, value);
}

ui::EdgeInsets PaddingTextField::createPaddingInsets() const {
    // The order top, left, bottom, right follows ui::EdgeInsets's members, which designated
    // initialisers require.
    return {.top = m_paddingTop, .left = m_paddingLeft, .bottom = m_paddingBottom, .right = m_paddingRight};
}
