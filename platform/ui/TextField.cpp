/*
 * Implements editing as a first-responder cycle. A tap asks to become first responder, and the
 * delegate may refuse. The did-become and did-resign hooks show or hide the shared keyboard, send
 * the editing control events and tell the delegate. insertText, deleteBackward and deleteAll each
 * ask shouldChangeCharacters with the byte range they would replace before changing the text and
 * sending editingChanged. The plain and attributed placeholders are kept in step.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Keyboard.h"

namespace ui {

std::shared_ptr<TextField> TextField::create(Rect frame) {
    return std::shared_ptr<TextField>(new TextField(frame));
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    m_placeholder = std::move(placeholder);
    // Setting either placeholder sets the other. The plain one becomes an attributed string with
    // no attributes, and clearing one clears both.
    if (m_placeholder)
        m_attributedPlaceholder = AttributedString{*m_placeholder, std::nullopt, std::nullopt, std::nullopt};
    else
        m_attributedPlaceholder.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    m_attributedPlaceholder = std::move(placeholder);
    if (m_attributedPlaceholder)
        m_placeholder = m_attributedPlaceholder->string;
    else
        m_placeholder.reset();
}

void TextField::tapped() {
    Control::tapped();
    becomeFirstResponder();
}

bool TextField::becomeFirstResponder() {
    // A field that is already editing succeeds without asking the delegate again.
    if (isFirstResponder())
        return true;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    return Control::becomeFirstResponder();
}

bool TextField::resignFirstResponder() {
    // A field that is not editing skips the delegate and leaves the answer to the base class.
    if (!isFirstResponder())
        return Control::resignFirstResponder();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this))
        return false;
    return Control::resignFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    Keyboard::shared().show();
    sendActions(ControlEvent::editingDidBegin);
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
}

void TextField::didResignFirstResponder() {
    Keyboard::shared().hide();
    sendActions(ControlEvent::editingDidEnd);
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
}

void TextField::insertText(const std::string& text) {
    std::string current = m_text.value_or("");
    // The range is empty and at the end: for text "ab" and input "c", the delegate sees location 2
    // and length 0.
    if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, current.size(), 0, text))
        return;
    m_text = current + text;
    sendActions(ControlEvent::editingChanged);
}

void TextField::deleteBackward() {
    std::string current = m_text.value_or("");
    if (current.empty())
        return;
    // Whole UTF-8 characters go at once.
    std::size_t cut = current.size() - 1;
    // Steps back over UTF-8 continuation bytes. For text ending in a two-byte character, cut
    // starts at that character's second byte, steps back once to its first, and both bytes are
    // removed.
    while (cut > 0 && (static_cast<unsigned char>(current[cut]) & 0xC0) == 0x80)
        --cut;
    if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, cut, current.size() - cut, ""))
        return;
    m_text = current.substr(0, cut);
    sendActions(ControlEvent::editingChanged);
}

void TextField::deleteAll() {
    std::string current = m_text.value_or("");
    if (current.empty())
        return;
    if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, 0, current.size(), ""))
        return;
    m_text = "";
    sendActions(ControlEvent::editingChanged);
}

void TextField::pressReturn() {
    // Holds a strong reference so the field lives through delegate and action callbacks that might
    // release it.
    auto keep = shared_from_this();
    if (auto d = delegate())
        d->textFieldShouldReturn(*this);
    sendActions(ControlEvent::editingDidEndOnExit);
}

std::optional<std::string> TextField::visibleText() const {
    if (m_text && !m_text->empty())
        return m_secure ? std::string(m_text->size(), '*') : *m_text;
    // Empty or absent text shows the placeholder, which may itself be nullopt.
    return m_placeholder;
}

} // namespace ui
