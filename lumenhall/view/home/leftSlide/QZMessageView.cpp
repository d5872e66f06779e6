/*
 * Builds one message row and posts the click notification for it. build makes the dot, time label,
 * message label and arrow, adds them as subviews and keeps only weak pointers to them. It hooks
 * the tap to click through a weak capture. setUpWithTime fills the labels, records whether there
 * is a time, and decides whether the tap is live. layoutSubviews then places the dot and message
 * from that same flag.
 */
#include "view/home/leftSlide/QZMessageView.h"

#include <algorithm>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZMessageView::QZMessageView() = default;

std::shared_ptr<QZMessageView> QZMessageView::create() {
    auto row = std::make_shared<QZMessageView>();
    row->build();
    return row;
}

void QZMessageView::build() {
    setClipsToBounds(true);
    auto dot = std::make_shared<ui::View>();
    dot->setBackgroundColor(qzslide::dotBlue());
    // A 9-point square with radius 4.5 draws as a circle.
    dot->layer()->setCornerRadius(4.5);
    dot->setClipsToBounds(true);
    addSubview(dot);
    icon_ = dot;

    auto time = std::make_shared<ui::Label>();
    time->setFont(ui::Font::systemFont(12));
    time->setTextColor(qzslide::grey());
    time->setTextAlignment(ui::TextAlignment::Left);
    addSubview(time);
    timeLabel_ = time;

    auto message = std::make_shared<ui::Label>();
    message->setFont(ui::Font::systemFont(14));
    message->setTextColor(ui::Color::white());
    message->setTextAlignment(ui::TextAlignment::Left);
    // Unlimited lines; layoutSubviews sizes the label to the measured text.
    message->setNumberOfLines(0);
    addSubview(message);
    messageLabel_ = message;

    auto arrow = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("msg_more"));
    addSubview(arrow);
    arrow_ = arrow;

    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<QZMessageView> weak = sharedAs<QZMessageView>();
    // Weak capture, so the recognizer held by this row does not keep the row alive through its
    // action.
    tap_->addTarget(sharedAs<QZMessageView>(), [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->click();
    });
    addGestureRecognizer(tap_);
}

void QZMessageView::setUpWithTime(const std::optional<std::string>& time, const std::optional<std::string>& message,
                                  bool hideArrow) {
    hasTime_ = time.has_value();
    if (auto l = timeLabel()) l->setText(time.value_or(""));
    if (auto l = messageLabel()) l->setText(message.value_or(""));
    if (auto a = arrow()) a->setHidden(hideArrow);
    // A row without the arrow also ignores taps, so it never posts.
    tap_->setEnabled(!hideArrow);
    if (auto d = icon()) d->setHidden(!hasTime_);
    setNeedsLayout();
}

void QZMessageView::click() {
    foundation::NotificationCenter::defaultCenter().post(kDidClickNotification,
                                                         model_ ? model_->toJSONDictionary() : foundation::Value());
}

void QZMessageView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    if (auto d = icon()) d->setFrame({25, 3, 9, 9});
    if (auto t = timeLabel()) {
        const auto size = t->intrinsicContentSize();
        t->setFrame({44, 0, std::max(0.0, size.width), std::max(0.0, size.height)});
    }
    if (auto m = messageLabel()) {
        // Without a time the message moves left to 25. 42 is kept free on the right for the arrow,
        // so a width of 300 with a time leaves 214.
        const double x = hasTime_ ? 44 : 25;
        const double width = std::max(0.0, w - 42 - x);
        // The text height is capped at the row height, and the label is pinned to the row's
        // bottom.
        const double textHeight = std::min(h, ui::TextMeasure::measure(m->text(), m->font(), width).height);
        m->setFrame({x, h - textHeight, width, textHeight});
    }
    // Arrow 7 × 11, 25 from the right edge, centred vertically.
    if (auto a = arrow()) a->setFrame({w - 25 - 7, (h - 11) / 2, 7, 11});
}
