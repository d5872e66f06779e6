/*
 * Keeps the feedback text box: a grey placeholder that stands in for empty text, a length counter,
 * and a limit of maxNumer_ UTF-16 units. commonInit builds the inner text view and the counter and
 * makes the box the text view's delegate. From then on the four delegate methods swap the
 * placeholder in and out and trim each change to fit. They refresh the counter through showCount.
 */
#include "controllers/setting/feedback/QZTextViews.h"

#include <algorithm>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Utf16.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/QZTextRestrict.h"

// The placeholder colour also marks the placeholder state: editing clears the text only when both
// the text and this colour match.
const ui::Color QZTextViews::kPlaceholderColor = ui::Color::rgb(178, 178, 178);
const ui::Color QZTextViews::kBoxColor = ui::Color::rgb(235, 235, 235);

namespace {

// Each byte below 0x80 is a single UTF-16 unit, so for such text a byte count equals a unit count
// and a plain substr cuts it correctly. For example, "hello" with room 3 gives "hel".
bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QZTextViews::QZTextViews(const ui::Rect& frame) : ui::View(frame) {}

// maxNumer_ must already be set, because the counter's "/max" part is built here once from it.
void QZTextViews::commonInit() {
    layer()->setCornerRadius(4);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(ui::Color::clear());
    setBackgroundColor(kBoxColor);
    textViewPlaceholder_ = QZLocalizedString("QZFeedbackController_describe_problem");

    textView_ = std::make_shared<ui::TextView>();
    textView_->setAccessibilityIdentifier("feedbackTextView");
    textView_->setBackgroundColor(kBoxColor);
    textView_->setTextAlignment(ui::TextAlignment::Left);
    textView_->setFont(ui::Font::systemFont(16));
    textView_->setTextColor(kPlaceholderColor);
    textView_->setText(textViewPlaceholder_);
    // From here on the box receives the text view's editing callbacks.
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<QZTextViews>()));
    addSubview(textView_);
    auto self = sharedAs<ui::View>();
    textView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().right().equalTo(self);
        // The text view stops 12 points above the bottom edge, which leaves a strip for the
        // counter pinned at the bottom right.
        make.bottom().equalTo(self).offset(-12);
    });

    numbersLabel_ = std::make_shared<ui::Label>();
    numbersLabel_->setAccessibilityIdentifier("numbersLabel");
    numbersLabel_->setTextAlignment(ui::TextAlignment::Right);
    numbersLabel_->setFont(ui::Font::systemFont(14));
    numbersLabel_->setBackgroundColor(ui::Color::clear());
    numbersLabel_->setAttributedText(attributeNumberString(0));
    addSubview(numbersLabel_);
    numbersLabel_->makeConstraints([&](ui::ConstraintMaker& make) { make.right().bottom().equalTo(self); });
}

std::string QZTextViews::text() const {
    // Before commonInit there is no text view, and the result is "" then as well.
    if (!textView_ || textView_->text() == textViewPlaceholder_) return {};
    return textView_->text();
}

bool QZTextViews::isTextViewFirstResponder() const { return textView_ && textView_->isFirstResponder(); }

// For example, a count of 12 with a maximum of 200 gives "12" in black followed by "/200" in light
// grey.
ui::AttributedString QZTextViews::attributeNumberString(std::int64_t count) const {
    ui::TextAttributes black;
    black.foregroundColor = ui::Color::black();
    ui::AttributedString counter(std::to_string(count), black);
    ui::TextAttributes grey;
    grey.foregroundColor = ui::Color::lightGray();
    counter.append(ui::AttributedString("/" + std::to_string(maxNumer_), grey));
    return counter;
}

std::string QZTextViews::enumerateSubstring(const std::string& string, std::int64_t limit) const {
    // A zero or negative limit returns "" without consulting QZTextRestrict.
    if (limit <= 0) return {};
    QZTextRestrict cut;
    cut.setMaxLength(static_cast<std::uint64_t>(limit));
    return cut.restrictMaxLength(string);
}

void QZTextViews::showCount(std::size_t count) {
    numbersLabel_->setAttributedText(attributeNumberString(static_cast<std::int64_t>(count)));
}

// ---- the inner text view ----------------------------------------------------------

void QZTextViews::textViewDidBeginEditing(ui::TextView& view) {
    if (view.text() == textViewPlaceholder_ && view.textColor() == kPlaceholderColor) {
        view.setText("");
        view.setTextColor(ui::Color::black());
    }
}

void QZTextViews::textViewDidEndEditing(ui::TextView& view) {
    if (view.text().empty()) {
        view.setText(textViewPlaceholder_);
        view.setTextColor(kPlaceholderColor);
    }
}

bool QZTextViews::textViewShouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    // An empty replacement over a range of length 0 is not a deletion. It falls through and passes
    // the length check, because it adds 0 units.
    if (replacement.empty() && range.length >= 1) return true;  // deletions always
    // While an input method is composing, input is allowed only if the marked range starts before
    // the limit. The committed result is trimmed in textViewDidChange.
    if (auto marked = view.markedTextRange())                     // an input method composes
        return static_cast<std::int64_t>(marked->location) < maxNumer_;
    const auto& current = view.text();
    const auto currentLength = static_cast<std::int64_t>(ui::utf16::length(current));
    // The replaced length is clamped to the current text, so a range running past the end cannot
    // inflate the room.
    const auto replaced = static_cast<std::int64_t>(std::min<std::size_t>(range.length, ui::utf16::length(current)));
    const auto added = static_cast<std::int64_t>(ui::utf16::length(replacement));
    if (currentLength - replaced + added <= maxNumer_) return true;
    // For example, with a maximum of 10, 8 units present, nothing selected and "abcd" pasted: 8 -
    // 0 + 4 = 12 is over the limit, so room is 10 - 8 = 2 and "ab" goes in.
    const std::int64_t room = maxNumer_ - (currentLength - replaced);
    // With no room left, the change is refused entirely and the text stays as it was.
    if (room < 1) return false;
    const auto part = isAscii(replacement) ? replacement.substr(0, static_cast<std::size_t>(room))
                                           : enumerateSubstring(replacement, room);
    // The box puts in what fits itself and refuses the whole.
    const auto text = ui::utf16::replace(current, range, part);
    view.setText(text);
    // The caret goes to just after the inserted part, as if it had been typed.
    view.setSelectedRange({range.location + ui::utf16::length(part), 0});
    // The box set the text itself, so the counter is updated here with the new length.
    showCount(ui::utf16::length(text));
    return false;
}

void QZTextViews::textViewDidChange(ui::TextView& view) {
    // Text that is still being composed is neither trimmed nor counted until it is committed.
    if (view.markedTextRange()) return;
    // A committed composition that overflows is cut back to the longest fitting prefix of whole
    // characters, and the counter shows the trimmed length.
    if (static_cast<std::int64_t>(ui::utf16::length(view.text())) > maxNumer_)
        view.setText(enumerateSubstring(view.text(), maxNumer_));
    showCount(ui::utf16::length(view.text()));
}
