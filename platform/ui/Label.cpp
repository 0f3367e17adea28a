/*
 * Keeps a label's plain and attributed text in step: setting either one rewrites the other, and
 * the colour and font-size setters also patch the attributed copy. Sizing measures the plain text
 * in font(), which prefers the attributed text's own size.
 */
#include "platform/ui/Label.h"

#include "platform/ui/TextMeasure.h"

namespace ui {

std::shared_ptr<Label> Label::create(Rect frame) {
    return std::shared_ptr<Label>(new Label(frame));
}

Label::Label(Rect frame) : View(frame) {
    // Labels ignore touches by default.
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

void Label::setTextColor(Color color) {
    m_textColor = color;
    if (m_attributedText)
        m_attributedText->foregroundColor = color;
}

void Label::setFontSize(double size) {
    m_fontSize = size;
    if (m_attributedText)
        m_attributedText->fontSize = size;
}

Size Label::intrinsicContentSize() const {
    // No text, or an empty one, measures as zero.
    if (!m_text || m_text->empty())
        return {0, 0};
    return TextMeasure::size(*m_text, font());
}

Size Label::sizeThatFits(Size size) const {
    if (!m_text || m_text->empty())
        return {0, 0};
    // With a single line, or no usable width, the text is measured unwrapped; otherwise it wraps
    // at the given width within the line limit.
    if (m_numberOfLines == 1 || size.width <= 0)
        return TextMeasure::size(*m_text, font());
    return TextMeasure::size(*m_text, font(), {size.width, m_numberOfLines});
}

} // namespace ui
