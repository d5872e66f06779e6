#pragma once

// ui::TextField: one line of editable text. Typing goes through insertText /
// deleteBackward (the keyboard) or setMarkedText / unmarkText (an input
// method's composition): each change asks the delegate
// (shouldChangeCharacters, ranges in UTF-16 units), then sends the
// editing-changed event and posts TextDidChangeNotification with the field as
// object. Setting text from code does neither. Becoming first responder
// (only in a window) begins editing and shows the keyboard.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextEditingModel.h"

namespace ui {

class TextField;

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad, Twitter, WebSearch, ASCIICapableNumberPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    // `range` in UTF-16 units of the current text; `replacement` the new text.
    virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public Control {
public:
    static constexpr const char* TextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "TextFieldTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

    explicit TextField(const Rect& frame = {});

    const std::string& text() const { return model_.text(); }
    void setText(std::string text);
    // As setText with the text whose bytes [from, to) are replaced by `with`,
    // without copying the rest: for code that cleans up what was typed.
    // Answers the stamp of this setting (see editsSinceSet).
    std::uint64_t setTextReplacingBytes(std::size_t from, std::size_t to, std::string_view with);
    // The text's last setting from code and the bytes edits have changed since.
    const TextEditingModel::EditsSinceSet& editsSinceSet() const { return model_.editsSinceSet(); }
    AttributedString attributedText() const;
    void setAttributedText(const AttributedString& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    std::optional<AttributedString> attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> p);
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; setNeedsDisplay(); }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(AutocapitalizationType a) { autocapitalization_ = a; }
    bool autocorrectionEnabled() const { return autocorrection_; }
    void setAutocorrectionEnabled(bool a) { autocorrection_ = a; }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; setNeedsLayout(); }
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; setNeedsLayout(); }
    std::shared_ptr<Image> background() const { return background_; }
    void setBackground(std::shared_ptr<Image> i) { background_ = std::move(i); }
    std::shared_ptr<Image> disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(std::shared_ptr<Image> i) { disabledBackground_ = std::move(i); }
    std::shared_ptr<View> inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    std::shared_ptr<View> inputAccessoryView() const { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> v) { accessoryView_ = std::move(v); }
    std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    bool isEditing() const { return editing_; }

    // Selection in UTF-16 units (the caret when empty).
    TextRange selectedRange() const { return model_.selectedRange(); }
    void setSelectedRange(TextRange r) { model_.setSelectedRange(r); }
    // The input method's composition inside the text, if any.
    std::optional<TextRange> markedTextRange() const { return model_.markedRange(); }

    // ---- typing (while editing)
    // Replaces the selection (or the marked text) with the text; false when the delegate refused.
    bool insertText(const std::string& text);
    // Deletes the selection, or the character before the caret.
    bool deleteBackward();
    // Sets the composition (shown in the text, marked); an empty text removes it.
    void setMarkedText(const std::string& text);
    // Commits the composition as typed text.
    void unmarkText();
    // The Paste menu item: the general pasteboard's text in place of the selection,
    // as one edit; false when the pasteboard holds no text or the delegate refused.
    bool paste();
    // The return key: asks the delegate; sends editing-did-end-on-exit.
    void pressReturn();
    // The clear button: asks the delegate, empties the text.
    void pressClear();

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

protected:
    void didResignFirstResponder() override;

private:
    void textDidChange();
    bool showsView(TextFieldViewMode mode) const;

    TextEditingModel model_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    AutocapitalizationType autocapitalization_ = AutocapitalizationType::Sentences;
    bool autocorrection_ = true;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    std::shared_ptr<View> leftView_, rightView_;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never, rightMode_ = TextFieldViewMode::Never;
    std::shared_ptr<Image> background_, disabledBackground_;
    std::shared_ptr<View> inputView_, accessoryView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace ui
