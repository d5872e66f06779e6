#pragma once

// ui::TextView: multi-line editable (or read-only) text in a scroll view.
// Typing works as in TextField: the delegate's shouldChangeText, then
// textViewDidChange and TextDidChangeNotification (object: objectId(view)).

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditingModel.h"
#include "platform/ui/TextField.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual void textViewDidBeginEditing(TextView& view) {}
    virtual bool textViewShouldEndEditing(TextView& view) { return true; }
    virtual void textViewDidEndEditing(TextView& view) {}
    virtual bool textViewShouldChangeText(TextView& view, TextRange range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView& view) {}
    virtual void textViewDidChangeSelection(TextView& view) {}
};

class TextView : public ScrollView {
public:
    static constexpr const char* TextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "TextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

    explicit TextView(const Rect& frame = {});

    const std::string& text() const { return model_.text(); }
    void setText(std::string text);
    AttributedString attributedText() const;
    // Whether the text shown is the attributed text set from code (until the next edit or setText).
    bool hasAttributedText() const { return model_.storedAttributedText().has_value(); }
    void setAttributedText(const AttributedString& text);
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets i) { inset_ = i; }
    std::weak_ptr<TextViewDelegate> textDelegate() const { return delegate_; }
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<TextViewDelegate> d);
    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return model_.selectedRange(); }
    // Clamped to the text; tells the delegate.
    void setSelectedRange(TextRange r);
    std::optional<TextRange> markedTextRange() const { return model_.markedRange(); }

    bool insertText(const std::string& text);
    bool deleteBackward();
    void setMarkedText(const std::string& text);
    void unmarkText();
    // The Paste menu item: the general pasteboard's text in place of the selection,
    // as one edit; false when the pasteboard holds no text or the delegate refused.
    bool paste();

    bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size sizeThatFits(Size size) const override;
    void describe(std::vector<std::string>& out) const override;

protected:
    void didResignFirstResponder() override;

private:
    void textDidChange();

    TextEditingModel model_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true, selectable_ = true, editing_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    EdgeInsets inset_{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace ui
