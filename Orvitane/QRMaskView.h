#pragma once

#include "platform/ui/Coder.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

// The scanner's dimmed overlay: its background colour dims everything beneath it except a rounded
// square cut out of it, where the camera picture shows. Main thread.
class QRMaskView : public ui::View {
public:
    static constexpr double cornerRadius = 20;

    static std::shared_ptr<QRMaskView> create(ui::Rect frame = {});
    static std::shared_ptr<QRMaskView> create(const ui::Coder& coder);

    // Cuts `rect` (view coordinates, used as given) out of the view and keeps it for later bounds.
    virtual void mask(const ui::Rect& rect);

    // Re-cuts the kept square against the new bounds, on every set.
    void setBounds(const ui::Rect& bounds) override;

protected:
    explicit QRMaskView(ui::Rect frame) : View(frame) {}

private:
    std::optional<ui::Rect> m_userRect;
};
