#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Coder.h"

#include <memory>

// A button rounded to half the height it has when it is made (from a storyboard: its storyboard
// height); later resizing keeps that radius. Main thread.
class RoundedCornersUIButton : public ui::Button {
public:
    static std::shared_ptr<RoundedCornersUIButton> create(ui::Rect frame = {});
    static std::shared_ptr<RoundedCornersUIButton> create(const ui::Coder& coder);

protected:
    explicit RoundedCornersUIButton(ui::Rect frame);

private:
    void setupLayout();
};
