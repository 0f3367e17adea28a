#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace ui {

enum class TextAlignment { natural, left, center, right, justified };

// A read-only text. Labels take no touches unless told to.
class Label : public View {
public:
    static std::shared_ptr<Label> create(Rect frame = {});

    const std::optional<std::string>& text() const { return m_text; }
    virtual void setText(std::optional<std::string> text);
    const std::optional<AttributedString>& attributedText() const { return m_attributedText; }
    void setAttributedText(std::optional<AttributedString> text);
    Color textColor() const { return m_textColor; }
    // The colour and the font size apply to the whole attributed text as well.
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines) { m_numberOfLines = lines; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    FontWeight fontWeight() const { return m_fontWeight; }
    void setFontWeight(FontWeight weight) { m_fontWeight = weight; }
    // The font the text is shown in: an attributed text's own size wins.
    Font font() const {
        return {m_attributedText && m_attributedText->fontSize ? *m_attributedText->fontSize : m_fontSize,
                m_fontWeight};
    }

    std::optional<std::string> visibleText() const override { return m_text; }
    // The text's size on one line, measured as the screen draws it.
    Size intrinsicContentSize() const override;
    // With more than one line allowed, the text wraps at the given width.
    Size sizeThatFits(Size size) const override;

protected:
    explicit Label(Rect frame);

private:
    std::optional<std::string> m_text;
    std::optional<AttributedString> m_attributedText;
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::natural;
    int m_numberOfLines = 1;
    double m_fontSize = 17;
    FontWeight m_fontWeight = FontWeight::regular;
};

} // namespace ui
