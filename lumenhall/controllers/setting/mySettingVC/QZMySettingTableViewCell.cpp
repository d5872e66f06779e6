/*
 * Builds one settings-table cell that carries three row views: a head row with a round name badge,
 * a personal-signature row and a phone-or-mail row. initCellView adds all three to the content
 * view, and each is created lazily through an overridable factory with the cell's frame at that
 * moment. cellConfig fills the row view for the index path's row, lays it out with viewSetUp and
 * returns the height that call gives. Rows other than 0, 1, 3 and 4 are left untouched and get
 * kRowHeight.
 */
#include "controllers/setting/mySettingVC/QZMySettingTableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "view/QZImageTool.h"

namespace {

// Row views place their right-hand parts against the screen's width, not the cell's.
double screenWidth() { return ui::Screen::main().bounds().size.width; }

void setTextAndFont(ui::Label& label, const std::string& text, double size) {
    label.setText(text);
    label.setFont(ui::Font::systemFont(size));
}

}  // namespace

// ---- row views

void QZMySettingViewCellHead::initView() {
    addSubview(labelHead_);
    addSubview(imageViewBack_);
    // labelName_ sits inside the badge, so its frame is relative to the badge.
    imageViewBack_->addSubview(labelName_);
}

double QZMySettingViewCellHead::viewSetUp() {
    labelHead_->setFrame({15, 35, 80, 30});
    // A 60-square badge whose right edge is 40 from the screen's edge: on a 375-wide screen, x is
    // 375 - 60 - 40 = 275. A radius of 30, half the side, makes it round.
    imageViewBack_->setFrame({screenWidth() - 60 - 40, 20, 60, 60});
    imageViewBack_->layer()->setCornerRadius(30);
    imageViewBack_->setBackgroundColor(ui::Color::rgb(16, 141, 233, 0.4));
    // Centred in the badge: 15 + 30 + 15 and 9 + 42 + 9 both make 60.
    labelName_->setFrame({15, 9, 30, 42});
    return QZMySettingTableViewCell::kHeadRowHeight;
}

void QZMySettingViewCellPersonalSign::initView() {
    addSubview(labelContent_);
    addSubview(labelTip_);
}

double QZMySettingViewCellPersonalSign::viewSetUp() {
    labelTip_->setFrame({15, 10, 80, 24});
    labelTip_->setText("个性签名");
    // Ends 40 from the screen's edge: on a 375-wide screen the label spans 165 to 335.
    labelContent_->setFrame({screenWidth() - 170 - 40, 10, 170, 24});
    labelContent_->setTextColor(ui::Color::lightGray());
    return QZMySettingTableViewCell::kRowHeight;
}

void QZMySettingViewCellPhoneAndMail::initView() {
    addSubview(imageView_);
    addSubview(labelTip_);
    addSubview(labelContent_);
}

double QZMySettingViewCellPhoneAndMail::viewSetUp() {
    imageView_->setFrame({15, 13, 15, 18});
    labelTip_->setFrame({40, 10, 70, 24});
    // Starts after the 70-wide tip at 110 and ends 40 from the screen's edge: a 375-wide screen
    // gives a width of 225.
    labelContent_->setFrame({110, 10, screenWidth() - 40 - 70 - 40, 24});
    return QZMySettingTableViewCell::kRowHeight;
}

// ---- the cell

std::shared_ptr<QZMySettingTableViewCell> QZMySettingTableViewCell::create(const std::string& reuseIdentifier) {
    return made<QZMySettingTableViewCell>(reuseIdentifier);
}

QZMySettingTableViewCell::QZMySettingTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void QZMySettingTableViewCell::initCellView() {
    contentView()->addSubview(viewHead());
    contentView()->addSubview(viewPersonalSign());
    contentView()->addSubview(viewPhoneAndMail());
}

std::shared_ptr<QZMySettingViewCellHead> QZMySettingTableViewCell::makeHead(const ui::Rect& frame) const {
    return rowView<QZMySettingViewCellHead>(frame);
}
std::shared_ptr<QZMySettingViewCellPersonalSign> QZMySettingTableViewCell::makePersonalSign(
    const ui::Rect& frame) const {
    return rowView<QZMySettingViewCellPersonalSign>(frame);
}
std::shared_ptr<QZMySettingViewCellPhoneAndMail> QZMySettingTableViewCell::makePhoneAndMail(
    const ui::Rect& frame) const {
    return rowView<QZMySettingViewCellPhoneAndMail>(frame);
}

std::shared_ptr<QZMySettingViewCellHead> QZMySettingTableViewCell::viewHead() {
    // Built once, with the cell's frame at the first call, so a later frame change does not resize
    // it; the other two getters work the same way.
    if (!viewHead_) viewHead_ = makeHead(frame());
    return viewHead_;
}
std::shared_ptr<QZMySettingViewCellPersonalSign> QZMySettingTableViewCell::viewPersonalSign() {
    if (!viewPersonalSign_) viewPersonalSign_ = makePersonalSign(frame());
    return viewPersonalSign_;
}
std::shared_ptr<QZMySettingViewCellPhoneAndMail> QZMySettingTableViewCell::viewPhoneAndMail() {
    if (!viewPhoneAndMail_) viewPhoneAndMail_ = makePhoneAndMail(frame());
    return viewPhoneAndMail_;
}

// Text and fonts are set before viewSetUp, which lays the row out and returns its height; the
// first parameter is unused.
double QZMySettingTableViewCell::cellConfig(const ui::Rect&, const ui::IndexPath& index) {
    switch (index.row) {
        case 0: {
            auto head = viewHead();
            setTextAndFont(*head->labelHead(), "头像设置", 16);
            setTextAndFont(*head->labelName(), qzmysetting::kDemoUserName, 24);
            head->labelName()->setTextColor(ui::Color::white());
            return head->viewSetUp();
        }
        case 1: {
            auto sign = viewPersonalSign();
            setTextAndFont(*sign->labelTip(), "个性签名", 16);
            setTextAndFont(*sign->labelContent(), qzmysetting::kDemoSignature, 14);
            sign->labelContent()->setTextColor(ui::Color::lightGray());
            return sign->viewSetUp();
        }
        case 3:
        case 4: {
            // Row 3 is the phone row and row 4 the mail row; the label text, the demo value and
            // the icon all follow this flag.
            const bool phone = index.row == 3;
            auto row = viewPhoneAndMail();
            setTextAndFont(*row->labelTip(), phone ? "手机" : "邮箱", 16);
            setTextAndFont(*row->labelContent(), phone ? qzmysetting::kDemoPhoneNumber : qzmysetting::kDemoMailAddress, 14);
            row->labelContent()->setTextColor(ui::Color::lightGray());
            row->labelContent()->setTextAlignment(ui::TextAlignment::Right);
            row->imageView()->setImage(QZImageTool::imageFormBundleImageName(phone ? "ic_手机" : "ic_邮箱"));
            return row->viewSetUp();
        }
        default: return kRowHeight;
    }
}
