#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextField;

enum class KeyboardType {
    defaultType,
    asciiCapable,
    numbersAndPunctuation,
    URL,
    numberPad,
    phonePad,
    emailAddress,
    webSearch
};
enum class ReturnKeyType { defaultKey, go, next, done, search, send };

// Asked and told about editing; every operation is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidBeginEditing(TextField& textField) { (void)textField; }
    virtual bool textFieldShouldEndEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidEndEditing(TextField& textField) { (void)textField; }
    virtual bool shouldChangeCharacters(TextField& textField, std::size_t location, std::size_t length,
                                        const std::string& replacement) {
        (void)textField, (void)location, (void)length, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldReturn(TextField& textField) {
        (void)textField;
        return true;
    }
};

// An editable line of text. A tap makes it first responder, which shows the keyboard; resigning hides
// it. Typing goes to the first-responder field through the input API.
class TextField : public Control {
public:
    static std::shared_ptr<TextField> create(Rect frame = {});

    const std::optional<std::string>& text() const { return m_text; }
    virtual void setText(std::optional<std::string> text) { m_text = std::move(text); }
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder);
    const std::optional<AttributedString>& attributedPlaceholder() const { return m_attributedPlaceholder; }
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    Font font() const { return Font::systemFont(m_fontSize); }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    bool isEditing() const { return isFirstResponder(); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    // Where the text, the placeholder and the text being edited sit, for the given bounds.
    virtual Rect textRect(const Rect& forBounds) const { return forBounds; }
    virtual Rect placeholderRect(const Rect& forBounds) const { return forBounds; }
    virtual Rect editingRect(const Rect& forBounds) const { return forBounds; }

    // Typing (from the input API): inserted at the end, if the delegate allows it.
    void insertText(const std::string& text);
    void deleteBackward();
    // Select all, then delete: the whole text goes at once, if the delegate allows it.
    void deleteAll();
    // The Return key: asks the delegate's textFieldShouldReturn and sends editingDidEndOnExit.
    void pressReturn();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // A tap on the field is the field's: it keeps the focus against a tap recognizer around it.
    bool takesSingleTapsFromEnclosingRecognizers() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    std::optional<std::string> visibleText() const override;

protected:
    explicit TextField(Rect frame) : Control(frame) {}
    void tapped() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::optional<std::string> m_text;
    std::optional<std::string> m_placeholder;
    std::optional<AttributedString> m_attributedPlaceholder;
    KeyboardType m_keyboardType = KeyboardType::defaultType;
    ReturnKeyType m_returnKeyType = ReturnKeyType::defaultKey;
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::natural;
    double m_fontSize = 17;
    bool m_secure = false;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

} // namespace ui
