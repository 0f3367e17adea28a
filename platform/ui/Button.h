#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType { custom, system };

// A button with a title and an image per control state; taps send touchUpInside.
class Button : public Control {
public:
    static std::shared_ptr<Button> create(Rect frame = {});
    static std::shared_ptr<Button> create(ButtonType type);
    bool takesSingleTapsFromEnclosingRecognizers() const override { return true; }
    static constexpr double defaultTitleFontSize = 17;

    void setTitle(std::optional<std::string> title, ControlState forState);
    // The title for the state, falling back to the normal state's.
    std::optional<std::string> title(ControlState forState) const;
    std::optional<std::string> currentTitle() const { return title(state()); }
    void setTitleColor(std::optional<Color> color, ControlState forState);
    std::optional<Color> titleColor(ControlState forState) const;
    void setImage(std::shared_ptr<Image> image, ControlState forState);
    std::shared_ptr<Image> image(ControlState forState) const;
    std::shared_ptr<Image> currentImage() const { return image(state()); }
    void setBackgroundImage(std::shared_ptr<Image> image, ControlState forState);
    std::shared_ptr<Image> backgroundImage(ControlState forState) const;
    ButtonType buttonType() const { return m_type; }

    // The label showing the current title.
    std::shared_ptr<Label> titleLabel();
    // The label once made, else null (the screen then draws the title itself).
    std::shared_ptr<Label> titleLabelIfLoaded() const { return m_titleLabel; }

    std::optional<std::string> visibleText() const override { return currentTitle(); }
    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;
    Size intrinsicContentSize() const override;

protected:
    explicit Button(Rect frame, std::shared_ptr<Layer> layer = nullptr) : Control(frame, std::move(layer)) {}

private:
    void updateTitleLabel();
    ButtonType m_type = ButtonType::custom;
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::map<ControlState, std::shared_ptr<Image>> m_images;
    std::map<ControlState, std::shared_ptr<Image>> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
};

} // namespace ui
