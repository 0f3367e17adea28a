#pragma once

#include "platform/ui/Coder.h"
#include "platform/ui/TextField.h"

#include <memory>

// A text field whose text, placeholder and editing areas keep set distances from its four edges. A
// new padding takes effect the next time the field is asked for its rectangles. Main thread.
class PaddingTextField : public ui::TextField {
public:
    static std::shared_ptr<PaddingTextField> create(ui::Rect frame = {});
    static std::shared_ptr<PaddingTextField> create(const ui::Coder& coder);

    double paddingTop() const { return m_paddingTop; }
    void setPaddingTop(double padding) { m_paddingTop = padding; }
    double paddingRight() const { return m_paddingRight; }
    void setPaddingRight(double padding) { m_paddingRight = padding; }
    double paddingBottom() const { return m_paddingBottom; }
    void setPaddingBottom(double padding) { m_paddingBottom = padding; }
    double paddingLeft() const { return m_paddingLeft; }
    void setPaddingLeft(double padding) { m_paddingLeft = padding; }

    // The bounds inset by the paddings; paddings wider than the bounds give a negative size, as is.
    ui::Rect textRect(const ui::Rect& forBounds) const override;
    ui::Rect placeholderRect(const ui::Rect& forBounds) const override;
    ui::Rect editingRect(const ui::Rect& forBounds) const override;

    // Refuses paddings that are not numbers, so a storyboard names the fault.
    bool setValueForKey(const std::string& key, const ui::Value& value) override;

protected:
    explicit PaddingTextField(ui::Rect frame) : TextField(frame) {}

private:
    ui::EdgeInsets createPaddingInsets() const;

    double m_paddingTop = 0;
    double m_paddingRight = 0;
    double m_paddingBottom = 0;
    double m_paddingLeft = 0;
};
