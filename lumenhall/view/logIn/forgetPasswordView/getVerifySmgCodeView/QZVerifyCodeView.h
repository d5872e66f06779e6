#pragma once

// A row of boxes that takes a code of a fixed number of characters through a
// hidden text view, one character per box. The box that takes the next
// character is highlighted and holds a blinking cursor; once the code is
// complete no box is highlighted, the cursor hides and the input gives up the
// keyboard. Blanks typed or pasted are dropped, anything beyond the number of
// boxes is cut off, and every change hands the cleaned text to `block`.
//
// Create it with std::make_shared, set maxLenghth and keyBoardType, then call
// mq_verCodeViewWithMaxLenght() once to build the boxes. Characters are
// Unicode code points. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Animation;
class Label;
}  // namespace ui

class QZVerifyCodeView : public ui::View, public ui::TextViewDelegate {
public:
    static constexpr const char* kOpacityAnimationKey = "kOpacityAnimation";

    explicit QZVerifyCodeView(const ui::Rect& frame = {});

    // The number of boxes and of characters taken; at least 2 (default 4).
    long maxLenghth() const { return maxLenghth_; }
    virtual void setMaxLenghth(long n);
    void setMaxLenght(long n) { setMaxLenghth(n); }
    ui::KeyboardType keyBoardType() const { return keyBoardType_; }
    void setKeyBoardType(ui::KeyboardType type);
    // Called with the cleaned text after every change.
    void setBlock(std::function<void(const std::string&)> block) { block_ = std::move(block); }
    const std::function<void(const std::string&)>& block() const { return block_; }
    const ui::Color& viewColor() const { return viewColor_; }
    void setViewColor(ui::Color c) { viewColor_ = c; }
    const ui::Color& viewColorHL() const { return viewColorHL_; }
    void setViewColorHL(ui::Color c) { viewColorHL_ = c; }

    std::shared_ptr<ui::View> contairView();
    std::shared_ptr<ui::TextView> textView();
    std::shared_ptr<ui::View> flashView();
    std::vector<std::shared_ptr<ui::Label>>& labelArr() { return labelArr_; }
    std::vector<std::shared_ptr<ui::View>>& viewArr() { return viewArr_; }
    std::vector<std::shared_ptr<ui::View>>& pointlineArr() { return pointlineArr_; }

    // Builds the container, the hidden input and the boxes, takes the
    // keyboard and, 0.1 seconds later, highlights the first box.
    void mq_verCodeViewWithMaxLenght();
    // The hidden input takes / gives up the keyboard. Before the view is in a
    // window, beginEdit takes effect when it arrives in one.
    void beginEdit();
    void endEdit();
    // Draws one box: border colour by highlight; the cursor hidden, or shown
    // (moved into the box when it is highlighted).
    virtual void changeViewLayerIndex(long index, bool hightLight, bool pointHidden);
    // A new box label.
    std::shared_ptr<ui::Label> inputLabel() const;
    // The cursor's endless blink.
    static std::shared_ptr<ui::Animation> opacityAnimation();

    // The box index holding the cursor; -1 when the cursor sits in none.
    long cursorIndex() const { return cursorIndex_; }

    // ---- ui::TextViewDelegate
    void textViewDidChange(ui::TextView& view) override;

    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    long maxLenghth_ = 4;
    ui::KeyboardType keyBoardType_ = ui::KeyboardType::Default;
    std::function<void(const std::string&)> block_;
    ui::Color viewColor_;
    ui::Color viewColorHL_;
    std::shared_ptr<ui::View> contairView_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::View> flashView_;
    std::vector<std::shared_ptr<ui::Label>> labelArr_;
    std::vector<std::shared_ptr<ui::View>> viewArr_, pointlineArr_;
    long cursorIndex_ = -1;

private:
    void initDefaultValue();

    bool wantsKeyboard_ = false;
};
