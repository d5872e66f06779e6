#include "controllers/setting/mySettingVC/QZPersonalInfoCells.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/URLImageView.h"
#include "view/QZImageTool.h"

namespace {

constexpr double kFontSize = 16;  // QZFont fontSizeCommon
// Grey shared by the value label and the text field.
const ui::Color kValueColour = ui::Color::rgb(140, 140, 140);

// neverShortened sets horizontal compression resistance to 1000, so the title keeps its full width
// and the value beside it gives way; the avatar cell passes false as nothing sits beside its
// title.
std::shared_ptr<ui::Label> makeTitle(bool neverShortened) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityIdentifier("mainLabel");
    label->setTextColor(ui::Color::black());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFont(kFontSize));
    if (neverShortened) label->setContentCompressionResistancePriority(1000, ui::LayoutAxis::Horizontal);
    return label;
}

std::shared_ptr<ui::View> makeLine() {
    // The row's 0.5-high separator, in a light grey.
    auto line = std::make_shared<ui::View>();
    line->setBackgroundColor(ui::Color::rgb(229, 229, 229));
    return line;
}

// The title at the left, full height; the line under it to the right edge.
void placeTitleAndLine(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::Label>& title,
                       const std::shared_ptr<ui::View>& line) {
    // The title spans the full row height, so its text is vertically centred by the label itself.
    title->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(content);
        make.left().equalTo(content).offset(15);
    });
    line->makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom().right().equalTo(content);
        // The line starts at the title's left edge, 15 in, and runs to the right edge.
        make.left().equalTo(title->leftAnchor());
        make.height().equalTo(0.5);
    });
}

}  // namespace

// ---- QZPersonalInfoCell

std::shared_ptr<QZPersonalInfoCell> QZPersonalInfoCell::create(std::string reuseIdentifier) {
    // Subviews are added before configCell because their constraints refer to the content view and
    // to each other.
    auto cell = std::make_shared<QZPersonalInfoCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    auto content = cell->contentView();
    content->addSubview(cell->mainLabel());
    content->addSubview(cell->secLabel());
    content->addSubview(cell->line());
    cell->configCell();
    return cell;
}

std::shared_ptr<ui::Label> QZPersonalInfoCell::mainLabel() {
    if (!mainLabel_) mainLabel_ = makeTitle(true);
    return mainLabel_;
}

std::shared_ptr<ui::Label> QZPersonalInfoCell::secLabel() {
    if (!secLabel_) {
        secLabel_ = std::make_shared<ui::Label>();
        secLabel_->setAccessibilityIdentifier("secLabel");
        secLabel_->setTextColor(kValueColour);
        secLabel_->setTextAlignment(ui::TextAlignment::Right);
        // A long value is shortened in the middle, keeping its start and its end.
        secLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingMiddle);
        secLabel_->setFont(ui::Font::systemFont(kFontSize));
    }
    return secLabel_;
}

std::shared_ptr<ui::View> QZPersonalInfoCell::line() {
    if (!line_) line_ = makeLine();
    return line_;
}

void QZPersonalInfoCell::configCell() {
    auto content = contentView();
    auto title = mainLabel();
    placeTitleAndLine(content, title, line());
    // The value fills from 10 past the title's right to 15 from the content's right; on a 375-wide
    // row with an 80-wide title that is from 105 to 360.
    secLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(content);
        make.left().equalTo(title->rightAnchor()).offset(10);
        make.right().equalTo(content).offset(-15);
    });
}

void QZPersonalInfoCell::firstLabelText(const std::string& text) { mainLabel()->setText(text); }

void QZPersonalInfoCell::secLabelText(const std::string& text) { secLabel()->setText(text); }

// ---- QZPersonalInfoAvatarCell

std::shared_ptr<QZPersonalInfoAvatarCell> QZPersonalInfoAvatarCell::create(std::string reuseIdentifier) {
    // The avatar view is added first, then the title and the line.
    auto cell = std::make_shared<QZPersonalInfoAvatarCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    auto content = cell->contentView();
    content->addSubview(cell->avatarImgView());
    content->addSubview(cell->mainLabel());
    content->addSubview(cell->line());
    cell->configCell();
    return cell;
}

std::shared_ptr<ui::URLImageView> QZPersonalInfoAvatarCell::avatarImgView() {
    if (!avatarImgView_) {
        avatarImgView_ = std::make_shared<ui::URLImageView>();
        avatarImgView_->setAccessibilityIdentifier("avatarImgView");
        avatarImgView_->setBackgroundColor(ui::Color::lightGray());
        // Radius 16 is half of the 32-point square set in configCell, so the picture shows as a
        // circle; clipsToBounds crops it to that shape.
        avatarImgView_->layer()->setCornerRadius(16);
        avatarImgView_->layer()->setBorderWidth(1);
        avatarImgView_->layer()->setBorderColor(ui::Color::clear());
        avatarImgView_->setClipsToBounds(true);
    }
    return avatarImgView_;
}

std::shared_ptr<ui::Label> QZPersonalInfoAvatarCell::mainLabel() {
    if (!mainLabel_) mainLabel_ = makeTitle(false);
    return mainLabel_;
}

std::shared_ptr<ui::View> QZPersonalInfoAvatarCell::line() {
    if (!line_) line_ = makeLine();
    return line_;
}

void QZPersonalInfoAvatarCell::configCell() {
    auto content = contentView();
    placeTitleAndLine(content, mainLabel(), line());
    avatarImgView()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.right().equalTo(content).offset(-15);
        // A 32-point square, vertically centred and 15 from the right edge.
        make.width().height().equalTo(32);
    });
}

void QZPersonalInfoAvatarCell::firstLabelText(const std::string& text) { mainLabel()->setText(text); }

void QZPersonalInfoAvatarCell::imageLoad(std::shared_ptr<ui::Image> image) { avatarImgView()->setImage(std::move(image)); }

// The loading itself is QZImageTool's; the placeholder is passed on unchanged.
void QZPersonalInfoAvatarCell::loadProfilePhoto(std::shared_ptr<ui::Image> placeholder) {
    QZImageTool::loadProfilePhoto(*avatarImgView(), std::move(placeholder));
}

// ---- QZPersonalInfoTextFieldCell

std::shared_ptr<QZPersonalInfoTextFieldCell> QZPersonalInfoTextFieldCell::create(std::string reuseIdentifier) {
    // The arrow is added after the text field, so it sits above the field where they meet.
    auto cell = std::make_shared<QZPersonalInfoTextFieldCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    auto content = cell->contentView();
    content->addSubview(cell->mainLabel());
    content->addSubview(cell->infoTextField());
    content->addSubview(cell->arrowImgView());
    content->addSubview(cell->line());
    cell->configCell();
    return cell;
}

std::shared_ptr<ui::Label> QZPersonalInfoTextFieldCell::mainLabel() {
    if (!mainLabel_) mainLabel_ = makeTitle(true);
    return mainLabel_;
}

std::shared_ptr<ui::TextField> QZPersonalInfoTextFieldCell::infoTextField() {
    if (!infoTextField_) {
        infoTextField_ = std::make_shared<ui::TextField>();
        infoTextField_->setAccessibilityIdentifier("infoTextField");
        infoTextField_->setTextColor(kValueColour);
        infoTextField_->setTextAlignment(ui::TextAlignment::Right);
        // The keyboard offers numbers and punctuation, with a Done key.
        infoTextField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
        infoTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
        infoTextField_->setAutocapitalizationType(ui::AutocapitalizationType::None);
        infoTextField_->setFont(ui::Font::systemFont(kFontSize));
    }
    return infoTextField_;
}

std::shared_ptr<ui::ImageView> QZPersonalInfoTextFieldCell::arrowImgView() {
    if (!arrowImgView_) {
        // The arrow image is loaded from the bundle by the name "Label".
        arrowImgView_ = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("Label"));
        arrowImgView_->setAccessibilityIdentifier("arrowImgView");
    }
    return arrowImgView_;
}

std::shared_ptr<ui::View> QZPersonalInfoTextFieldCell::line() {
    if (!line_) line_ = makeLine();
    return line_;
}

void QZPersonalInfoTextFieldCell::configCell() {
    auto content = contentView();
    auto title = mainLabel();
    placeTitleAndLine(content, title, line());
    infoTextField()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(content);
        make.left().equalTo(title->rightAnchor()).offset(10);
        // The field ends 30 from the right; the arrow, 8 wide and ending 16 from the right, spans
        // 24 to 16, which leaves a 6-point gap.
        make.right().equalTo(content).offset(-30);
    });
    arrowImgView()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(content).offset(-16);
        make.centerY().equalTo(content);
        make.width().equalTo(8);
        make.height().equalTo(15);
    });
}

void QZPersonalInfoTextFieldCell::firstLabelText(const std::string& text) { mainLabel()->setText(text); }

void QZPersonalInfoTextFieldCell::secTextFieldText(const std::string& text) { infoTextField()->setText(text); }

// Controls only whether the field takes touches; its text is shown either way.
void QZPersonalInfoTextFieldCell::secTextFieldIsEnable(bool enabled) { infoTextField()->setUserInteractionEnabled(enabled); }

void QZPersonalInfoTextFieldCell::secTextFieldDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate) {
    // The delegate is handed to the field as the weak pointer given.
    infoTextField()->setDelegate(std::move(delegate));
}
