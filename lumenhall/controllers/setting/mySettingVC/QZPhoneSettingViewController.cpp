/*
 * Builds the single-entry edit screens for a phone number and an e-mail address.
 * QZEntrySettingViewController reads everything screen-specific from form(): viewDidLoad sets the
 * title, then drawNav adds the save item, then addEntryView builds the row through makeEntryView
 * and dresses it from the form. Saving reads the field's text and runs the form's check; on
 * failure it presents an alert titled with form().alertTitle, and a passing check does nothing
 * further. The two subclasses only register themselves and return a static Form.
 */
#include "controllers/setting/mySettingVC/QZPhoneSettingViewController.h"

#include <algorithm>

#include "platform/foundation/Regex.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "view/QZImageTool.h"
#include "view/QZTextRestrict.h"

namespace {

// Title colour of the alert's single action.
const ui::Color kBlue = ui::Color::rgb(78, 161, 255);

}  // namespace

// ---- the entry row

void QZPhoneSettingView::initView() {
    addSubview(labelPS_);
    addSubview(textFieldPS_);
    addSubview(btnPS_);
    labelPS_->setAccessibilityIdentifier("labelPS");
    textFieldPS_->setAccessibilityIdentifier("textFieldPS");
    btnPS_->setAccessibilityIdentifier("btnPS");
}

// Frames use fixed x positions: in a 50-point row the caption sits at x 15, 60 wide, and the field
// at x 87, 180 wide, both 30 tall at y 10. The button is 30 square, 15 points in from the screen's
// right edge and vertically centred, at (50 - 30) * 0.5 = 10. Its x comes from the screen width,
// which matches the row built by addEntryView because that row is as wide as the screen.
void QZPhoneSettingView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double h = bounds().height(), w = ui::Screen::main().bounds().size.width;
    labelPS_->setFrame({15, 10, 60, h - 20});
    textFieldPS_->setFrame({87, 10, 180, h - 20});
    btnPS_->setFrame({w - 15 - 30, (h - 30) * 0.5, 30, 30});
}

// ---- the screen

std::shared_ptr<QZPhoneSettingView> QZEntrySettingViewController::makeEntryView(const ui::Rect& frame) const {
    // Every entry row is made here, so initView runs once, right after construction, before the
    // controller touches the row's subviews.
    auto view = std::make_shared<QZPhoneSettingView>(frame);
    view->initView();
    return view;
}

void QZEntrySettingViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle(form().title);
    view()->setBackgroundColor(ui::Color::white(245 / 255.0));
    drawNav();
    addEntryView();
}

void QZEntrySettingViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZEntrySettingViewController::drawNav() {
    // The action captures a weak reference because the bar item is kept by this controller's
    // navigation item, so a strong capture would keep the controller alive through its own button.
    std::weak_ptr<QZEntrySettingViewController> weak = sharedAs<QZEntrySettingViewController>();
    auto save = std::make_shared<ui::BarButtonItem>("保存", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->saveClicked();
    });
    navigationItem()->setRightBarButtonItem(save);
}

void QZEntrySettingViewController::addEntryView() {
    const auto& f = form();
    entryView_ = makeEntryView({0, 15, ui::Screen::main().bounds().size.width, 50});
    entryView_->setBackgroundColor(ui::Color::white());
    entryView_->labelPS()->setText(f.caption);
    entryView_->labelPS()->setFont(ui::Font::systemFont(18));
    const auto& field = entryView_->textFieldPS();
    field->setPlaceholder(f.placeholder);
    field->setTextColor(ui::Color::lightGray());
    field->setFont(ui::Font::systemFont(16));
    // The restriction type and the keyboard both come from the form, so the phone form gets the
    // number pad and the mail form keeps the default keyboard.
    QZTextFieldRestrict::setRestrictType(field, f.restrictType);
    if (f.numberPad) field->setKeyboardType(ui::KeyboardType::NumberPad);
    entryView_->btnPS()->setImage(QZImageTool::imageFormBundleImageName("delete"), ui::ControlStateNormal);
    entryView_->btnPS()->addTarget(sharedAs<QZEntrySettingViewController>(), &QZEntrySettingViewController::btnClicked,
                                   ui::ControlEventTouchDown);
    view()->addSubview(entryView_);
}

void QZEntrySettingViewController::btnClicked(ui::Control&) {
    if (entryView_) entryView_->textFieldPS()->setText("");
}

void QZEntrySettingViewController::saveClicked() {
    // With no row the entry is empty, and an empty entry fails both checks: the phone check stops
    // at the length test because 0 is not 11. In that case the alert appears.
    const std::string entry = entryView_ ? entryView_->textFieldPS()->text() : std::string();
    if (!form().check(entry)) popAlertViewController();
}

void QZEntrySettingViewController::popAlertViewController() {
    auto alert = ui::AlertController::create(std::string(form().alertTitle), std::nullopt,
                                             ui::AlertControllerStyle::Alert);
    // No handler is attached, so the alert carries no follow-up action.
    auto ok = ui::AlertAction::create("确定", ui::AlertActionStyle::Default, nullptr);
    ok->setTitleTextColor(kBlue);
    alert->addAction(ok);
    presentViewController(alert, true);
}

void QZEntrySettingViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (entryView_) entryView_->textFieldPS()->resignFirstResponder();
}

// ---- the two forms

void QZPhoneSettingViewController::registerClass() {
    // Registers the class under its own name as a subclass of "QZViewController"; the mail screen
    // does the same below.
    ui::ClassRegistry::shared().registerClass<QZPhoneSettingViewController>("QZPhoneSettingViewController",
                                                                             "QZViewController");
}

// Example: "138 0013 8000" loses its spaces and becomes "13800138000", which passes the length
// test and fits the first pattern's 13[4-9] prefix followed by eight digits. Only spaces are
// removed, so "138-0013-8000" stays 13 characters long and fails the length test.
bool QZPhoneSettingViewController::valiMobile(std::string_view entry) {
    std::string number(entry);
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    if (number.size() != 11) return false;
    // The patterns are compiled once, on the first call, and reused by every later call.
    static const foundation::Regex patterns[] = {
        foundation::Regex(R"(^((13[4-9])|(147)|(15[0-2,7-9])|(178)|(18[2-4,7-8]))\d{8}|(1705)\d{7}$)"),
        foundation::Regex(R"(^((13[0-2])|(145)|(15[5-6])|(176)|(18[5,6]))\d{8}|(1709)\d{7}$)"),
        foundation::Regex(R"(^((133)|(153)|(177)|(18[0,1,9]))\d{8}$)"),
    };
    return std::any_of(std::begin(patterns), std::end(patterns),
                       [&](const foundation::Regex& pattern) { return pattern.matches(number); });
}

const QZEntrySettingViewController::Form& QZPhoneSettingViewController::form() const {
    // Built once and shared by every instance. Its fields in order are the title, caption,
    // placeholder, restriction type, number pad, check and alert title.
    static const Form phone{"手机号", "手机号", "请输入11位手机号码", 1, true, &valiMobile, "请您输入11位手机号码"};
    return phone;
}

void QZMailSettingVCViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZMailSettingVCViewController>("QZMailSettingVCViewController",
                                                                              "QZViewController");
}

bool QZMailSettingVCViewController::validateEmail(std::string_view entry) {
    // Compiled once, on the first call.
    static const foundation::Regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
    return pattern.matches(entry);
}

const QZEntrySettingViewController::Form& QZMailSettingVCViewController::form() const {
    static const Form mail{"邮箱", "邮箱", "请输入您的邮箱", 3, false, &validateEmail, "请您输入正确的邮箱号码"};
    return mail;
}
