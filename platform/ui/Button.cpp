/*
 * Stores a button's titles, title colors, images and background images per control state; each
 * lookup falls back to the normal state's entry. The title label is made only when first asked
 * for. After that, every title or color change and every highlight, enable or select change
 * refreshes its text and color from the current state. intrinsicContentSize measures the current
 * title with the label's font, or with the default size when there is no label yet.
 */
#include "platform/ui/Button.h"

#include "platform/ui/TextMeasure.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Button> Button::create(Rect frame) {
    return std::shared_ptr<Button>(new Button(frame));
}

std::shared_ptr<Button> Button::create(ButtonType type) {
    // A button made from a type starts with an empty frame.
    auto b = std::shared_ptr<Button>(new Button({}));
    b->m_type = type;
    return b;
}

void Button::setTitle(std::optional<std::string> title, ControlState forState) {
    // A null title removes the state's entry, so lookups fall back to the normal title.
    if (title)
        m_titles[forState] = *title;
    else
        m_titles.erase(forState);
    updateTitleLabel();
}

std::optional<std::string> Button::title(ControlState forState) const {
    auto it = m_titles.find(forState);
    // Example: highlighted unset and normal "OK" gives "OK" for highlighted; with neither set the
    // result is nullopt.
    if (it == m_titles.end())
        it = m_titles.find(ControlState::normal);
    if (it == m_titles.end())
        return std::nullopt;
    return it->second;
}

void Button::setTitleColor(std::optional<Color> color, ControlState forState) {
    if (color)
        m_titleColors[forState] = *color;
    else
        m_titleColors.erase(forState);
    updateTitleLabel();
}

std::optional<Color> Button::titleColor(ControlState forState) const {
    auto it = m_titleColors.find(forState);
    if (it == m_titleColors.end())
        it = m_titleColors.find(ControlState::normal);
    if (it == m_titleColors.end())
        return std::nullopt;
    return it->second;
}

void Button::setImage(std::shared_ptr<Image> image, ControlState forState) {
    // Unlike titles, a null image is stored. The lookup treats a null entry as missing and falls
    // back to normal.
    m_images[forState] = std::move(image);
}

std::shared_ptr<Image> Button::image(ControlState forState) const {
    auto it = m_images.find(forState);
    if (it == m_images.end() || !it->second)
        it = m_images.find(ControlState::normal);
    return it == m_images.end() ? nullptr : it->second;
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState forState) {
    m_backgroundImages[forState] = std::move(image);
}

std::shared_ptr<Image> Button::backgroundImage(ControlState forState) const {
    auto it = m_backgroundImages.find(forState);
    if (it == m_backgroundImages.end() || !it->second)
        it = m_backgroundImages.find(ControlState::normal);
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!m_titleLabel) {
        // The label fills the bounds and follows them through its autoresizing mask;
        // layoutSubviews also resets its frame.
        m_titleLabel = Label::create(bounds());
        m_titleLabel->setFontSize(defaultTitleFontSize);
        m_titleLabel->setTextAlignment(TextAlignment::center);
        m_titleLabel->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        addSubview(m_titleLabel);
        // The label is filled at once, because earlier setTitle calls returned before it existed.
        updateTitleLabel();
    }
    return m_titleLabel;
}

void Button::updateTitleLabel() {
    if (!m_titleLabel)
        return;
    m_titleLabel->setText(currentTitle());
    // With no color for the state or for normal, the label keeps its last color.
    if (auto c = titleColor(state()))
        m_titleLabel->setTextColor(*c);
}

void Button::setHighlighted(bool highlighted) {
    // Control records the new state first, so updateTitleLabel reads it through state().
    Control::setHighlighted(highlighted);
    updateTitleLabel();
}

void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    updateTitleLabel();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateTitleLabel();
}

void Button::layoutSubviews() {
    if (m_titleLabel)
        m_titleLabel->setFrame(bounds());
}

Size Button::intrinsicContentSize() const {
    auto t = currentTitle();
    if (!t)
        return {30, 34};
    // The title as its label draws it, with the button's margins around it.
    Font font = m_titleLabel ? m_titleLabel->font() : Font::systemFont(defaultTitleFontSize);
    Size text = TextMeasure::size(*t, font);
    // Example: text 40 by 20 gives 56 by 34, since 20 + 14 = 34; text 40 by 30 gives 56 by 44.
    return {text.width + 16, std::max(34.0, text.height + 14)};
}

} // namespace ui
