/*
 * Builds the profile row for the settings lists. create makes each subview through its getter,
 * adds the divider lines to the cell and the rest to its content view, then setupUI pins them with
 * constraints, styles them and fills them from the local persistence store. The subviews must be
 * in the content view before setupUI runs, because every constraint refers to the content view or
 * to a sibling. Nothing refreshes the texts later, so a row shows what the store held when it was
 * made.
 */
#include "controllers/setting/settingMainVC/QZSettingHeaderViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZImageTool.h"

namespace {

std::shared_ptr<ui::Label> makeLabel(const std::string& id) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityIdentifier(id);
    return label;
}

}  // namespace

// The cast gives null when the waiting cell is of another class, and that case falls through to a
// new row; a reused row comes back as it is, with its old texts.
std::shared_ptr<QZSettingHeaderViewCell> QZSettingHeaderViewCell::cellWithTableView(ui::TableView& table) {
    if (auto reused = std::dynamic_pointer_cast<QZSettingHeaderViewCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    auto cell = create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<QZSettingHeaderViewCell> QZSettingHeaderViewCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZSettingHeaderViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    cell->setLineType(0);
    auto content = cell->contentView();
    content->addSubview(cell->headerImage());
    content->addSubview(cell->nameLabel());
    content->addSubview(cell->phoneLabel());
    content->addSubview(cell->companyLabel());
    content->addSubview(cell->arrow());
    cell->setupUI();
    return cell;
}

// The first call makes the view and every later call returns that same one, so create and setupUI
// reach the same instances.
std::shared_ptr<ui::ImageView> QZSettingHeaderViewCell::headerImage() {
    if (!headerImage_) {
        headerImage_ = std::make_shared<ui::ImageView>();
        headerImage_->setAccessibilityIdentifier("headerImage");
    }
    return headerImage_;
}

std::shared_ptr<ui::Label> QZSettingHeaderViewCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = makeLabel("nameLabel");
    return nameLabel_;
}

std::shared_ptr<ui::Label> QZSettingHeaderViewCell::phoneLabel() {
    if (!phoneLabel_) phoneLabel_ = makeLabel("phoneLabel");
    return phoneLabel_;
}

std::shared_ptr<ui::Label> QZSettingHeaderViewCell::companyLabel() {
    if (!companyLabel_) companyLabel_ = makeLabel("companyLabel");
    return companyLabel_;
}

std::shared_ptr<ui::ImageView> QZSettingHeaderViewCell::arrow() {
    if (!arrow_) {
        arrow_ = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("RightArrow_H"));
        arrow_->setAccessibilityIdentifier("arrow");
    }
    return arrow_;
}

// The texts stack to the right of the avatar. The name starts 20 points below the top and is 18
// high, then phone and company each start 8 lower and are 14 high, so the company line ends 20 +
// 18 + 8 + 14 + 8 + 14 = 82 points below the content top.
void QZSettingHeaderViewCell::setupUI() {
    auto content = contentView();
    auto avatar = headerImage();
    auto name = nameLabel();
    auto phone = phoneLabel();
    avatar->makeConstraints([&](ui::ConstraintMaker& make) {
        make.width().height().equalTo(44);
        make.left().equalTo(content).offset(30);
        make.centerY().equalTo(content);
    });
    name->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content).offset(20);
        make.left().equalTo(avatar->rightAnchor()).offset(15);
        make.right().equalTo(content).offset(-15);
        make.height().equalTo(18);
    });
    phone->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(name->bottomAnchor()).offset(8);
        make.left().right().equalTo(name);
        make.height().equalTo(14);
    });
    companyLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(phone->bottomAnchor()).offset(8);
        make.left().right().equalTo(phone);
        make.height().equalTo(14);
    });
    arrow()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(content).offset(-15);
        make.centerY().equalTo(content);
    });
    setupAttributesForSubViews();
    setupHeaderInfo();
}

void QZSettingHeaderViewCell::setupAttributesForSubViews() {
    // 22 is half the 44-point side set in setupUI, which makes the avatar a circle; change both
    // together.
    headerImage()->layer()->setCornerRadius(22);
    headerImage()->layer()->setMasksToBounds(true);
    nameLabel()->setFont(ui::Font::systemFont(16));
    nameLabel()->setTextColor(ui::Color::rgb(51, 51, 51));
    for (const auto& label : {phoneLabel(), companyLabel()}) {
        label->setFont(ui::Font::systemFont(12));
        label->setTextColor(ui::Color::rgb(102, 102, 102));
    }
}

// Missing stored values read as empty strings, and an empty number shows the localized unbound
// notice instead. The separator is always there, so company name "Depot" with code "A1" gives
// "Depot --A1", and neither gives " --".
void QZSettingHeaderViewCell::setupHeaderInfo() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    headerImage()->setImage(QZImageTool::avatar());
    nameLabel()->setText(store.userRealName().value_or(""));
    const std::string phone = store.userPhoneNumber().value_or("");
    phoneLabel()->setText(phone.empty() ? QZLocalizedString("QZMainSettingsViewController_unbound_phone") : phone);
    companyLabel()->setText(store.loginCompanyName().value_or("") + " --" + store.loginCompanyCode().value_or(""));
}
