#pragma once

#include "platform/ui/Coder.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/View.h"

#include <memory>

// A view whose face is a vertical two-colour gradient (firstColor at the top, secondColor at the
// bottom), for backgrounds and button faces. Main thread.
class GradientView : public ui::View {
public:
    static std::shared_ptr<GradientView> create(ui::Rect frame = {});
    // From a storyboard; the colours and radius it gives arrive afterwards through the setters.
    static std::shared_ptr<GradientView> create(const ui::Coder& coder);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double cornerRadius);
    ui::Color firstColor() const { return m_firstColor; }
    void setFirstColor(ui::Color color);
    ui::Color secondColor() const { return m_secondColor; }
    void setSecondColor(ui::Color color);

    // Replaces the alpha of both colours (not the view's own alpha, which View::setAlpha sets).
    void setAlpha(double alpha);

    std::shared_ptr<ui::GradientLayer> gradientLayer() const;

    // Refuses values that are not colours or numbers for its own keys, so a storyboard names the fault.
    bool setValueForKey(const std::string& key, const ui::Value& value) override;

protected:
    explicit GradientView(ui::Rect frame);

private:
    void configureGradientLayer();
    void configureBorder();

    double m_cornerRadius = 0;
    ui::Color m_firstColor = ui::Color::clear();
    ui::Color m_secondColor = ui::Color::clear();
};
