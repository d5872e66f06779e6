#pragma once

// QZTextViews: the bordered text box of the feedback screen. While empty and
// not being edited it shows its placeholder in grey; a counter at its bottom
// right reads the length, a slash and the maximum. Lengths count UTF-16 units
// (a character outside the basic plane counts 2), and the text never grows
// past the maximum: a typed or pasted text that does not fit is cut to what
// does, never inside a composed character (an emoji, a letter with combining
// marks); a committed composition that overflows is cut the same way.
//
// Make it with the frame, setMaxNumer, then commonInit once. The box is its
// inner text view's delegate. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

class QZTextViews : public ui::View, public ui::TextViewDelegate {
public:
    static const ui::Color kPlaceholderColor;  // RGB (178, 178, 178)
    static const ui::Color kBoxColor;          // RGB (235, 235, 235)

    explicit QZTextViews(const ui::Rect& frame = {});

    std::int64_t maxNumer() const { return maxNumer_; }
    // Before commonInit.
    void setMaxNumer(std::int64_t max) { maxNumer_ = max; }
    // Builds the box: the border, the placeholder, the text view and the counter.
    void commonInit();

    // The entered text: "" while the placeholder shows (or the text is the placeholder).
    std::string text() const;
    bool isTextViewFirstResponder() const;
    // The counter for a length: the length in black, "/" and the maximum in light grey.
    ui::AttributedString attributeNumberString(std::int64_t count) const;
    // The longest prefix of whole composed characters at most `limit` UTF-16 units long.
    std::string enumerateSubstring(const std::string& string, std::int64_t limit) const;

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    void setTextView(std::shared_ptr<ui::TextView> v) { textView_ = std::move(v); }
    const std::shared_ptr<ui::Label>& numbersLabel() const { return numbersLabel_; }
    void setNumbersLabel(std::shared_ptr<ui::Label> l) { numbersLabel_ = std::move(l); }
    const std::string& textViewPlaceholder() const { return textViewPlaceholder_; }
    void setTextViewPlaceholder(std::string p) { textViewPlaceholder_ = std::move(p); }
    // Kept for the box's user; the box never calls it.
    std::weak_ptr<void> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<void> d) { delegate_ = std::move(d); }

    // ---- the inner text view
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool textViewShouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void showCount(std::size_t count);

    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> numbersLabel_;
    std::string textViewPlaceholder_;
    std::int64_t maxNumer_ = 0;
    std::weak_ptr<void> delegate_;
};
