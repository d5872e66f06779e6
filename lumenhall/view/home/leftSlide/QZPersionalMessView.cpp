/*
 * Builds the profile block from lazily created subviews and fills it from the stored profile.
 * create adds every subview through the lazy getters, so layoutSubviews can use the fields
 * directly. refreshDataWithName sets the texts and resets the photo, and loadProfilePhoto then
 * replaces the photo.
 */
#include "view/home/leftSlide/QZPersionalMessView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/URLImageView.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZPersionalMessView::QZPersionalMessView() = default;

std::shared_ptr<QZPersionalMessView> QZPersionalMessView::create() {
    auto view = std::make_shared<QZPersionalMessView>();
    view->createTheInterfaceOfPersonal();
    return view;
}

std::shared_ptr<ui::URLImageView> QZPersionalMessView::headerView() {
    // Created on first use. A 54-point image with radius 27 is clipped to a circle.
    if (!headerView_) {
        headerView_ = std::make_shared<ui::URLImageView>();
        headerView_->setImage(QZImageTool::avatar());
        headerView_->layer()->setCornerRadius(27);
        headerView_->setClipsToBounds(true);
        headerView_->setUserInteractionEnabled(true);
    }
    return headerView_;
}

std::shared_ptr<ui::Label> QZPersionalMessView::userNameLabel() {
    if (!userNameLabel_) userNameLabel_ = qzslide::label(18, qzslide::grey());
    return userNameLabel_;
}

std::shared_ptr<ui::Label> QZPersionalMessView::phonenumberLabel() {
    if (!phonenumberLabel_) phonenumberLabel_ = qzslide::label(14, ui::Color::white());
    return phonenumberLabel_;
}

std::shared_ptr<ui::Label> QZPersionalMessView::companyMessLabel() {
    if (!companyMessLabel_) {
        companyMessLabel_ = qzslide::label(14, ui::Color::white());
        companyMessLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    }
    return companyMessLabel_;
}

void QZPersionalMessView::createTheInterfaceOfPersonal() {
    addSubview(headerView());
    addSubview(userNameLabel());
    addSubview(phonenumberLabel());
    addSubview(companyMessLabel());
    auto arrowImage = ui::Image::named("settings_more");
    // The arrow is drawn as a template so the white tint colours it; a missing image gives an
    // empty image view.
    arrow_ = std::make_shared<ui::ImageView>(arrowImage ? arrowImage->withRenderingMode(ui::Image::RenderingMode::AlwaysTemplate)
                                                        : nullptr);
    arrow_->setTintColor(ui::Color::white());
    addSubview(arrow_);
}

void QZPersionalMessView::refreshDataWithName(const std::string& name, const std::string& phone,
                                              const std::string& company, const std::string& companyCode) {
    // Every refresh resets the photo to the default avatar with an empty URL, so loadProfilePhoto
    // has to run again afterwards for the user's photo to show.
    headerView()->setImageWithURL({}, QZImageTool::avatar());
    userNameLabel()->setText(name);
    phonenumberLabel()->setText(phone);
    companyMessLabel()->setText(qzslide::companyLine(company, companyCode));
}

void QZPersionalMessView::loadProfilePhoto() { QZImageTool::loadProfilePhoto(*headerView(), QZImageTool::profilePhoto()); }

void QZPersionalMessView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    // Photo 54 square at x 30, centred vertically: in a 111-high block y = 28.5.
    headerView_->setFrame({30, (h - 54) / 2, 54, 54});
    // The text column starts at 30 + 54 + 15 = 99 and stops 30 before the right edge.
    const double left = 30 + 54 + 15;
    const double textWidth = std::max(0.0, w - 30 - left);
    userNameLabel_->setFrame({left, 25, textWidth, 20});
    // Rows are stacked with 10-point gaps: the name at 25, the phone at 55 and the company at 79.
    phonenumberLabel_->setFrame({left, 25 + 20 + 10, textWidth, 14});
    companyMessLabel_->setFrame({left, 25 + 20 + 10 + 14 + 10, textWidth, 14});
    // Arrow 8 × 13, 20 from the right edge, centred vertically.
    arrow_->setFrame({w - 20 - 8, (h - 13) / 2, 8, 13});
}
