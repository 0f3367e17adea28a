/*
 * Declares the on/off control. Its state lives in one flag that isOn and visibleText read, setOn
 * writes it quietly, and a tap goes through the protected tapped override. The switch claims
 * single taps from enclosing recognizers and reports a fixed 51 by 31 intrinsic size.
 */
#pragma once

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch; a tap flips it and sends valueChanged.
class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(Rect frame = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    bool takesSingleTapsFromEnclosingRecognizers() const override { return true; }
    std::optional<Color> onTintColor() const { return m_onTint; }
    void setOnTintColor(std::optional<Color> color) { m_onTint = color; }

    std::optional<std::string> visibleText() const override { return std::string(m_on ? "on" : "off"); }
    Size intrinsicContentSize() const override { return {51, 31}; }

protected:
    explicit Switch(Rect frame) : Control(frame) {}
    void tapped() override;

private:
    bool m_on = false;
    std::optional<Color> m_onTint;
};

} // namespace ui
