/*
 * Builds one side-panel row for a device: a small device icon, the device name and a time, the two
 * texts filled from the info value's "device" and "time" entries. setNormal switches between the
 * normal look and a dimmed one, and layoutSubviews lays the three out left to right with the
 * labels centred vertically.
 */
#include "view/home/leftSlide/QZDeviceMessageView.h"

#include <algorithm>

#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZDeviceMessageView::QZDeviceMessageView() = default;

std::shared_ptr<QZDeviceMessageView> QZDeviceMessageView::create() {
    auto row = std::make_shared<QZDeviceMessageView>();
    row->build();
    return row;
}

void QZDeviceMessageView::build() {
    auto icon = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("deviceicon"));
    addSubview(icon);
    imageView_ = icon;
    auto phone = std::make_shared<ui::Label>();
    phone->setFont(ui::Font::systemFont(14));
    phone->setTextAlignment(ui::TextAlignment::Left);
    addSubview(phone);
    phoneLabel_ = phone;
    auto time = std::make_shared<ui::Label>();
    time->setFont(ui::Font::systemFont(14));
    time->setTextColor(ui::Color::white());
    time->setTextAlignment(ui::TextAlignment::Left);
    addSubview(time);
    timeLabel_ = time;
}

// The labels are refreshed at once, so new text shows without another layout pass.
void QZDeviceMessageView::setInfo(const foundation::Value& info) {
    info_ = info;
    if (auto l = phoneLabel()) l->setText(qzslide::text(info, "device"));
    if (auto l = timeLabel()) l->setText(qzslide::text(info, "time"));
}

void QZDeviceMessageView::setNormal(bool normal) {
    normal_ = normal;
    // The normal branch only makes the name white. The icon's alpha and the time label's colour
    // keep their current values: white text and full alpha from build() until a dimmed call
    // changes them.
    if (normal) {
        if (auto l = phoneLabel()) l->setTextColor(ui::Color::white());
        return;
    }
    if (auto i = imageView()) i->setAlpha(0.5);
    if (auto l = phoneLabel()) l->setTextColor(qzslide::grey());
    if (auto l = timeLabel()) l->setTextColor(qzslide::grey());
}

void QZDeviceMessageView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    // The name column is 200 points wide on a pad and 100 elsewhere.
    const double nameWidth = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? 200 : 100;
    if (auto i = imageView()) i->setFrame({25, 0, 11, 16});
    // 44 is the icon's 25-point left margin, its 11-point width and an 8-point gap.
    const double nameX = 25 + 11 + 8;
    if (auto l = phoneLabel()) l->setFrame({nameX, (h - 17) / 2, nameWidth, 17});
    if (auto l = timeLabel()) {
        const double x = nameX + nameWidth + 15;
        // The time takes the rest up to a 25-point right margin, never below zero. On a 320-wide
        // phone row, x = 44 + 100 + 15 = 159 and the width is 320 − 159 − 25 = 136.
        l->setFrame({x, (h - 17) / 2, std::max(0.0, w - x - 25), 17});
    }
}
