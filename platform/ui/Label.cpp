#include "platform/ui/Label.h"

namespace ui {

std::shared_ptr<Label> Label::create(Rect frame) {
    return std::shared_ptr<Label>(new Label(frame));
}

Label::Label(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::optional<std::string> text) {
    m_text = std::move(text);
    m_attributedText.reset();
    if (m_text)
        m_attributedText = AttributedString{*m_text, m_textColor, std::nullopt, m_fontSize};
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    m_attributedText = std::move(text);
    if (m_attributedText)
        m_text = m_attributedText->string;
    else
        m_text.reset();
}

Size Label::intrinsicContentSize() const {
    // Headless text metrics: an average glyph is a bit over half the font size wide.
    double width = m_text ? double(m_text->size()) * m_fontSize * 0.55 : 0;
    return {width, m_text && !m_text->empty() ? m_fontSize * 1.2 : 0};
}

} // namespace ui
