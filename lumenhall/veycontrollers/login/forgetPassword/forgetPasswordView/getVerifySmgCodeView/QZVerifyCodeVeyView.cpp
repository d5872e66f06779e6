/*
 * Builds and lays out the alternative row of code boxes over QZVerifyCodeView's input.
 * pj_verCodeViewWithMaxLenght tears down any earlier row and fixes boxSize_ from the current
 * width. It then attaches the text view with this view as its delegate and makes one box, label
 * and cursor layer per digit, keeping the three arrays index-aligned. changeViewLayerIndex
 * switches a box between idle and current and tracks cursorIndex_, while layoutSubviews centres
 * the row using boxSize_ and kGap.
 */
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeVeyView.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

namespace {

constexpr double kGap = 10;

}  // namespace

// beginEdit is called here and again at the end of the build, once the input has been placed.
QZVerifyCodeVeyView::QZVerifyCodeVeyView(const ui::Rect& frame) : QZVerifyCodeView(frame) { beginEdit(); }

void QZVerifyCodeVeyView::pj_verCodeViewWithMaxLenght() {
    // A count of zero or less returns before the teardown, so an earlier row stays as it was.
    if (maxLenghth_ < 1) return;
    if (contairView_) contairView_->removeFromSuperview();
    contairView_.reset();
    for (const auto& box : viewArr_) box->removeFromSuperview();
    viewArr_.clear();
    labelArr_.clear();
    cursors_.clear();

    auto container = contairView();
    container->setBackgroundColor(ui::Color::clear());
    addSubview(container);
    // The size is fixed at build time; a width of 350 gives (350 - 50) / 6 = 50 points, and widths
    // under 50 clamp to 0.
    boxSize_ = std::max(0.0, (bounds().size.width - 50) / 6);
    auto input = textView();
    input->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<QZVerifyCodeVeyView>()));
    container->addSubview(input);
    for (long i = 0; i < maxLenghth_; ++i) {
        auto box = std::make_shared<ui::View>();
        box->setBackgroundColor(ui::Color::white());
        box->layer()->setCornerRadius(4);
        box->layer()->setBorderWidth(0.5);
        box->setUserInteractionEnabled(false);
        box->setAccessibilityIdentifier("verifyCodeBox" + std::to_string(i));
        container->addSubview(box);

        auto label = std::make_shared<ui::Label>();
        label->setFont(ui::Font::systemFont(20));
        label->setTextAlignment(ui::TextAlignment::Center);
        box->addSubview(label);

        auto cursor = std::make_shared<ui::ShapeLayer>();
        // The bar is centred in its box; for a 50-point box it sits at x 24, y 5, and is 40 points
        // tall.
        cursor->setPath(ui::BezierPath::rect({(boxSize_ - 2) / 2, 5, 2, std::max(0.0, boxSize_ - 10)}));
        cursor->setFillColor(viewColorHL_);
        box->layer()->addSublayer(cursor);

        // The first box starts as the current one, with its blinking cursor and highlighted
        // border.
        if (i == 0) {
            cursor->addAnimation(opacityAnimation(), kOpacityAnimationKey);
            cursor->setHidden(false);
            box->layer()->setBorderColor(viewColorHL_);
        } else {
            cursor->setHidden(true);
            box->layer()->setBorderColor(viewColor_);
        }
        viewArr_.push_back(box);
        labelArr_.push_back(label);
        cursors_.push_back(cursor);
    }
    cursorIndex_ = 0;
    setNeedsLayout();
    beginEdit();  // the input is in place now
}

void QZVerifyCodeVeyView::changeViewLayerIndex(long index, bool hightLight, bool) {
    // A true hightLight means the cursor is shown; the third argument is ignored.
    changeViewLayerIndex(index, !hightLight);
}

void QZVerifyCodeVeyView::changeViewLayerIndex(long index, bool pointHidden) {
    // Out-of-range indexes, including those on an unbuilt row, change nothing.
    if (index < 0 || index >= static_cast<long>(viewArr_.size())) return;
    const auto i = static_cast<std::size_t>(index);
    viewArr_[i]->layer()->setBorderColor(pointHidden ? viewColor_ : viewColorHL_);
    const auto& cursor = cursors_[i];
    if (pointHidden)
        cursor->removeAnimation(kOpacityAnimationKey);
    else
        cursor->addAnimation(opacityAnimation(), kOpacityAnimationKey);
    cursor->setHidden(pointHidden);
    // Showing a box makes it current; hiding the current box leaves none current (-1), while
    // hiding any other box keeps the current index.
    if (!pointHidden) cursorIndex_ = index;
    else if (cursorIndex_ == index) cursorIndex_ = -1;
}

void QZVerifyCodeVeyView::layoutSubviews() {
    ui::View::layoutSubviews();  // the row below replaces the plain view's layout
    if (!contairView_ || viewArr_.empty()) return;
    const double n = static_cast<double>(viewArr_.size());
    // Six 50-point boxes give 6 * 50 + 5 * 10 = 350 points.
    const double width = n * boxSize_ + (n - 1) * kGap;
    const ui::Rect all = bounds();
    // Centred both ways; bounds of 400 by 50 put the row at x 25, y 0.
    contairView_->setFrame({(all.size.width - width) / 2, (all.size.height - boxSize_) / 2, width, boxSize_});
    // The input spans the whole row beneath the boxes, which take no touches themselves.
    if (textView_) textView_->setFrame({0, 0, width, boxSize_});
    for (std::size_t i = 0; i < viewArr_.size(); ++i) {
        viewArr_[i]->setFrame({static_cast<double>(i) * (boxSize_ + kGap), 0, boxSize_, boxSize_});
        labelArr_[i]->setFrame({0, 0, boxSize_, boxSize_});
    }
}
