/*
 * Builds a side-panel section header: a band inset 10 points from each side with its top corners
 * rounded, a title in the left 60 percent and the fold text right-aligned in the rest. setup
 * creates the band, both labels and a tap recognizer that starts disabled; setDetectTap switches
 * the recognizer and the fold text's visibility together. A tap flips unFolded_, rewrites the fold
 * text and only then calls the delegate, so the delegate reads the new state. layoutSubviews reads
 * titleLabel_ and subLabel_ directly, relying on setup having created them.
 */
#include "view/home/leftSlide/QZPersionalTableViewHeaderView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZPersionalTableViewHeaderView::QZPersionalTableViewHeaderView() = default;

// setup runs here, after make_shared, rather than in the constructor, because the tap target it
// registers comes from sharedAs on the finished shared object.
std::shared_ptr<QZPersionalTableViewHeaderView> QZPersionalTableViewHeaderView::create() {
    auto header = std::make_shared<QZPersionalTableViewHeaderView>();
    header->setup();
    return header;
}

// Created on first use; later calls return the same label.
std::shared_ptr<ui::Label> QZPersionalTableViewHeaderView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setFont(ui::Font::systemFont(16));
        titleLabel_->setTextColor(qzslide::grey());
        titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    }
    return titleLabel_;
}

std::shared_ptr<ui::Label> QZPersionalTableViewHeaderView::subLabel() {
    if (!subLabel_) {
        subLabel_ = std::make_shared<ui::Label>();
        subLabel_->setFont(ui::Font::systemFont(12));
        subLabel_->setTextColor(qzslide::grey());
        subLabel_->setTextAlignment(ui::TextAlignment::Right);
        // The starting text is the unfold text, matching unFolded_ starting false.
        subLabel_->setText(QZLocalizedString("QZMainMessView_header_mes_unfold"));
    }
    return subLabel_;
}

void QZPersionalTableViewHeaderView::setup() {
    backgroudView_ = std::make_shared<ui::View>();
    backgroudView_->setBackgroundColor(ui::Color::white(1, 0.2));
    addSubview(backgroudView_);
    addSubview(titleLabel());
    addSubview(subLabel());
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(sharedAs<QZPersionalTableViewHeaderView>(), &QZPersionalTableViewHeaderView::showOrHideMessageMethond);
    // Taps stay off until setDetectTap(true).
    tap_->setEnabled(false);
    addGestureRecognizer(tap_);
}

void QZPersionalTableViewHeaderView::showFoldText() {
    // While unfolded the text offers to fold; while folded it offers to unfold.
    subLabel()->setText(QZLocalizedString(unFolded_ ? "QZMainMessView_header_mes_fold" : "QZMainMessView_header_mes_unfold"));
}

void QZPersionalTableViewHeaderView::setUnFolded(bool unFolded) {
    unFolded_ = unFolded;
    showFoldText();
}

void QZPersionalTableViewHeaderView::setDetectTap(bool detect) {
    detectTap_ = detect;
    // The fold text is visible exactly while taps are detected.
    subLabel()->setHidden(!detect);
    if (tap_) tap_->setEnabled(detect);
}

void QZPersionalTableViewHeaderView::setTitleText(const std::string& title) { titleLabel()->setText(title); }

void QZPersionalTableViewHeaderView::updateLanguageWithTitle(const std::string& title) {
    setTitleText(title);
    showFoldText();
}

void QZPersionalTableViewHeaderView::showOrHideMessageMethond(ui::GestureRecognizer&) {
    // Holds a strong reference so the header outlives the delegate call even if the delegate drops
    // its own references.
    auto keepAlive = sharedAs<QZPersionalTableViewHeaderView>();
    // The state flips before the delegate is told, so isUnFolded() already returns the new value
    // inside the callback.
    setUnFolded(!unFolded_);
    if (auto d = delegate_.lock()) d->personalTableViewHeaderViewDidTap(*this);
}

void QZPersionalTableViewHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    // The band's width never goes below zero: a 300-wide header gives a band at x 10, 280 wide.
    backgroudView_->setFrame({10, 0, std::max(0.0, w - 20), h});
    // The mask is rebuilt at every layout because it is cut to the band's current bounds.
    qzslide::roundTopCorners(*backgroudView_, 10);
    const double lineH = 20;
    // Both labels are 20 high and centred vertically; for a 300 by 44 header the title sits at x
    // 25, y 12, 155 wide, and the fold text at x 180, 95 wide.
    titleLabel_->setFrame({25, (h - lineH) / 2, std::max(0.0, w * 0.6 - 25), lineH});
    subLabel_->setFrame({w * 0.6, (h - lineH) / 2, std::max(0.0, w * 0.4 - 25), lineH});
}
