/*
 * Implements the code-entry row: a hidden text view receives the input and a row of labels shows
 * one character each. textViewDidChange strips blanks, trims the text to maxLenghth_, hands it to
 * the block and redraws every box. changeViewLayerIndex recolours one box's border and moves the
 * blinking flashView into the highlighted box. layoutSubviews sizes the boxes as squares from the
 * current width. Keyboard focus is requested by beginEdit and requested again in didMoveToWindow
 * if the view was not yet in a window.
 */
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeView.h"

#include <algorithm>
#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

// The text split into code points (a malformed byte stands for itself).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; any other byte stands alone.
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text, or followed by a byte that is not a
        // continuation byte, falls back to one byte, so the loop always moves forward.
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

constexpr double kGap = 10;

}  // namespace

QZVerifyCodeView::QZVerifyCodeView(const ui::Rect& frame) : ui::View(frame) { initDefaultValue(); }

void QZVerifyCodeView::initDefaultValue() {
    maxLenghth_ = 4;
    viewColor_ = ui::Color::rgb(228, 228, 228);
    viewColorHL_ = ui::Color::rgb(255, 70, 62);
    setBackgroundColor(ui::Color::clear());
}

// Values below 2 become 2; e.g. 0 or -3 both give 2.
void QZVerifyCodeView::setMaxLenghth(long n) { maxLenghth_ = std::max(2L, n); }

void QZVerifyCodeView::setKeyBoardType(ui::KeyboardType type) {
    keyBoardType_ = type;
    // Going through textView() builds the input if needed. An input built later also copies
    // keyBoardType_.
    textView()->setKeyboardType(type);
}

std::shared_ptr<ui::View> QZVerifyCodeView::contairView() {
    if (!contairView_) {
        contairView_ = std::make_shared<ui::View>();
        contairView_->setAccessibilityIdentifier("contairView");
    }
    return contairView_;
}

std::shared_ptr<ui::TextView> QZVerifyCodeView::textView() {
    if (!textView_) {
        textView_ = std::make_shared<ui::TextView>();
        // Clear text and caret colours keep the input invisible, so only the boxes show what was
        // typed.
        textView_->setTextColor(ui::Color::clear());
        textView_->setTintColor(ui::Color::clear());
        textView_->setBackgroundColor(ui::Color::clear());
        textView_->setKeyboardType(keyBoardType_);
        textView_->setAccessibilityIdentifier("verifyCodeInput");
    }
    return textView_;
}

std::shared_ptr<ui::View> QZVerifyCodeView::flashView() {
    if (!flashView_) {
        flashView_ = std::make_shared<ui::View>();
        flashView_->setBackgroundColor(viewColorHL_);
        flashView_->setAccessibilityIdentifier("flashView");
        // The blink is added once, when the cursor is first built: a 0.9 s fade from 1 to 0,
        // repeated forever.
        flashView_->layer()->addAnimation(opacityAnimation(), kOpacityAnimationKey);
    }
    return flashView_;
}

std::shared_ptr<ui::Animation> QZVerifyCodeView::opacityAnimation() {
    auto animation = ui::Animation::withKeyPath("opacity");
    animation->fromValue = 1.0;
    animation->toValue = 0.0;
    animation->duration = 0.9;
    animation->repeatCount = ui::Animation::kRepeatForever;
    animation->removedOnCompletion = true;
    animation->fillMode = "forwards";
    animation->timingFunction = "easeIn";
    return animation;
}

std::shared_ptr<ui::Label> QZVerifyCodeView::inputLabel() const {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(20));
    label->setBackgroundColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->layer()->setCornerRadius(4);
    label->layer()->setBorderWidth(1);
    label->layer()->setBorderColor(viewColor_);
    return label;
}

void QZVerifyCodeView::mq_verCodeViewWithMaxLenght() {
    auto container = contairView();
    // The guard keeps a second call from adding the container twice; the old labels are removed
    // below and rebuilt for the current maxLenghth_.
    if (!container->superview()) addSubview(container);
    auto input = textView();
    input->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<QZVerifyCodeView>()));
    container->addSubview(input);
    for (const auto& label : labelArr_) label->removeFromSuperview();
    labelArr_.clear();
    for (long i = 0; i < maxLenghth_; ++i) {
        auto label = inputLabel();
        label->setAccessibilityIdentifier("verifyCodeBox" + std::to_string(i));
        container->addSubview(label);
        labelArr_.push_back(label);
    }
    setNeedsLayout();
    beginEdit();
    std::weak_ptr<QZVerifyCodeView> weak = sharedAs<QZVerifyCodeView>();
    // The first box is highlighted 100 ms later; if the view is gone by then, nothing happens.
    dispatch::mainloop::after(std::chrono::milliseconds(100), [weak] {
        if (auto self = weak.lock()) self->changeViewLayerIndex(0, true, false);
    });
}

void QZVerifyCodeView::beginEdit() {
    wantsKeyboard_ = true;
    if (window()) (void)textView()->becomeFirstResponder();
}

void QZVerifyCodeView::endEdit() {
    wantsKeyboard_ = false;
    (void)textView()->resignFirstResponder();
}

void QZVerifyCodeView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    if (wantsKeyboard_ && window() && !textView()->isFirstResponder()) (void)textView()->becomeFirstResponder();
}

void QZVerifyCodeView::textViewDidChange(ui::TextView& view) {
    std::string text = view.text();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    auto chars = characters(text);
    // Once the text reaches the box count, it is cut to exactly that many characters and the
    // keyboard is given up; e.g. pasting "12 34 567" into 6 boxes leaves "123456".
    if (static_cast<long>(chars.size()) >= maxLenghth_) {
        chars.resize(static_cast<std::size_t>(maxLenghth_));
        text.clear();
        for (const auto& c : chars) text += c;
        endEdit();
    }
    // The text is written back only when cleaning changed it, so a plain keystroke leaves the text
    // view untouched.
    if (view.text() != text) view.setText(text);
    if (block_) block_(text);
    const long n = static_cast<long>(chars.size());
    for (long i = 0; i < static_cast<long>(labelArr_.size()); ++i) {
        // The box at index n, the next empty one, is highlighted; e.g. "12" with 6 boxes
        // highlights box 2. When every box is filled, each call hides the cursor.
        changeViewLayerIndex(i, i == n, n >= static_cast<long>(labelArr_.size()));
        labelArr_[static_cast<std::size_t>(i)]->setText(i < n ? chars[static_cast<std::size_t>(i)] : std::string());
    }
}

void QZVerifyCodeView::changeViewLayerIndex(long index, bool hightLight, bool pointHidden) {
    if (index < 0 || index >= static_cast<long>(labelArr_.size())) return;
    const auto& box = labelArr_[static_cast<std::size_t>(index)];
    box->layer()->setBorderColor(hightLight ? viewColorHL_ : viewColor_);
    auto cursor = flashView();
    // Resetting cursorIndex_ makes layoutSubviews stop placing the cursor.
    if (pointHidden) {
        cursor->setHidden(true);
        cursorIndex_ = -1;
        return;
    }
    cursor->setHidden(false);
    // A box that is not highlighted only makes the cursor visible again and leaves it where it
    // was.
    if (!hightLight) return;
    cursorIndex_ = index;
    box->addSubview(cursor);
    setNeedsLayout();
    // The layout runs at once so the cursor gets its frame inside the new box.
    layoutIfNeeded();
}

void QZVerifyCodeView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect all = bounds();
    if (contairView_) contairView_->setFrame(all);
    // The input gets a zero frame, so it takes no visible space.
    if (textView_) textView_->setFrame({{0, 0}, {0, 0}});
    const auto count = static_cast<double>(labelArr_.size());
    if (count < 1) return;
    // The boxes are squares; e.g. 6 boxes in a width of 325 are (325 - 50) / 6 ≈ 45.8 each, with a
    // top of (50 - 45.8) / 2 ≈ 2.1 in a view 50 high.
    const double width = std::max(0.0, (all.size.width - kGap * (count - 1)) / count);
    const double top = (all.size.height - width) / 2;
    for (std::size_t i = 0; i < labelArr_.size(); ++i)
        labelArr_[i]->setFrame({{static_cast<double>(i) * (width + kGap), top}, {width, width}});
    if (flashView_ && cursorIndex_ >= 0)
        flashView_->setFrame({{width / 2 - 1, 5}, {2, std::max(0.0, width - 10)}});
}
