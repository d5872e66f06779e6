/*
 * Builds the about page once its view loads. makeContentView creates the icon, seven centred lines
 * and the licence button inside a content view, and chains their constraints from top to bottom.
 * refreshData then fills the lines from localised text, the application and sandbox versions, a
 * build stamp and the device identifier. The build stamp comes from buildTimeFrom, which reads the
 * compiler's date and time texts with two small helpers and gives nullopt when any part fails a
 * check.
 */
#include "controllers/setting/about/QZAboutViewController.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <vector>

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/QZAgreementViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"
#include "view/QZImageTool.h"

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A whole unsigned decimal number of 1 to `maxDigits` digits.
std::optional<int> number(const std::string& text, std::size_t maxDigits) {
    // Every call here passes a maxDigits of 2 or 4, so the value stays at or below 9999 and cannot
    // overflow an int. An empty text, a sign or any other non-digit gives nullopt, while leading
    // zeros are accepted, so "07" reads as 7.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// month must be 1 to 12, which buildTimeFrom ensures by refusing a month of 0 first. A year
// divisible by 4 is a leap year unless it is divisible by 100 and not by 400, so month 2 has 29
// days in 2000 but 28 in 1900.
int daysInMonth(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::shared_ptr<ui::Label> QZAboutViewController::makeLabel(const std::string& id) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityIdentifier(id);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::black());
    label->setFont(ui::Font::systemFont(16));
    return label;
}

std::shared_ptr<ui::ImageView> QZAboutViewController::makeIconView(std::shared_ptr<ui::Image> image,
                                                                   double cornerRadius) {
    auto icon = std::make_shared<ui::ImageView>(std::move(image));
    icon->setAccessibilityIdentifier("appIconImgView");
    icon->layer()->setBorderWidth(1);
    icon->layer()->setBorderColor(ui::Color::clear());
    icon->layer()->setCornerRadius(cornerRadius);
    icon->layer()->setMasksToBounds(true);
    return icon;
}

std::shared_ptr<ui::Button> QZAboutViewController::makeLicenseButton() {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier("userLicenseButton");
    button->setTitle(QZLocalizedString("QZAboutViewController_agreement_barItem_title"), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::rgb(59, 157, 220), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->addTarget(sharedAs<QZAboutViewController>(), &QZAboutViewController::handleUserLicenseAction,
                      ui::ControlEventTouchUpInside);
    return button;
}

void QZAboutViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZAboutViewController>("QZAboutViewController", "QZViewController");
}

// The two texts are joined with a space and read with >>, which collapses the extra blank that the
// standard puts before a one-digit day. The result is month, day, year and one clock word, and any
// count other than four words is refused. A month name that matches none of kMonths leaves month
// at 0.
std::optional<std::string> QZAboutViewController::buildTimeFrom(std::string_view date, std::string_view time) {
    std::istringstream in(std::string(date) + " " + std::string(time));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() != 4) return std::nullopt;
    int month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (words[0] == kMonths[i]) month = static_cast<int>(i) + 1;
    const auto day = number(words[1], 2);
    const auto year = number(words[2], 4);
    const std::string& clock = words[3];
    // The year must be exactly four characters even though number accepts fewer, so "999" is
    // refused while "0999" passes. The clock must be eight characters with colons at positions 2
    // and 5, as in "12:30:45".
    if (!month || !day || !year || words[2].size() != 4 || clock.size() != 8 || clock[2] != ':' || clock[5] != ':')
        return std::nullopt;
    const auto hours = number(clock.substr(0, 2), 2);
    const auto minutes = number(clock.substr(3, 2), 2);
    const auto seconds = number(clock.substr(6, 2), 2);
    // Each range is checked after reading. A day of 0 or past the month's end (31 in month 4, or
    // 29 in month 2 of a non-leap year), an hour of 24, or a minute or second of 60 each give
    // nullopt.
    if (!hours || !minutes || !seconds || *day < 1 || *day > daysInMonth(month, *year) || *hours > 23 ||
        *minutes > 59 || *seconds > 59)
        return std::nullopt;
    char out[64];  // room for any int the format could be given, so optimised builds see no truncation
    // Every field is zero-padded to a fixed width, so valid input always yields 14 digits: four
    // for the year and two each for the rest. For example, month 3 and day 6 print as "0306".
    std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d%02d", *year, month, *day, *hours, *minutes, *seconds);
    return std::string(out);
}

std::string QZAboutViewController::ipaBuildTime() const {
    // __DATE__ and __TIME__ are fixed when this source file is compiled, so the stamp tells when
    // this file was last compiled.
    if (auto text = buildTimeFrom(__DATE__, __TIME__)) return *text;
    QZLOGF("about: the build time \"%s %s\" does not read as a date", __DATE__, __TIME__);
    return {};
}

void QZAboutViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZMainSettingsViewController_about_us"));
    // An empty key installs a back item with an empty title and no target, so screens pushed from
    // here show an untitled back button. Otherwise the shared helper sets a titled one.
    if (backTitleKey_.empty())
        navigationItem()->setBackBarButtonItem(
            std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, nullptr));
    else
        qzscreen::setBackTitle(*this, backTitleKey_);
    // makeContentView must run first, because refreshData writes to the labels it creates.
    makeContentView();
    refreshData();
}

void QZAboutViewController::makeContentView() {
    auto root = view();
    contentView_ = std::make_shared<ui::View>();
    contentView_->setAccessibilityIdentifier("contentView");
    contentView_->setBackgroundColor(ui::Color::white());
    root->addSubview(contentView_);

    appIconImgView_ = makeIconView(QZImageTool::imageFormBundleImageName("AppIcon60x60"), 5);
    contentView_->addSubview(appIconImgView_);

    companyInfoLabel_ = makeLabel("companyInfoLabel");
    rynInfoLabel_ = makeLabel("rynInfoLabel");
    sandboxInfoLabel_ = makeLabel("sandboxInfoLabel");
    vrnLabel_ = makeLabel("vrnLabel");
    vrnSDKLabel_ = makeLabel("vrnSDKLabel");
    buildTimeLabel_ = makeLabel("buildTimeLabel");
    uuidLabel_ = makeLabel("uuidLabel");
    // Only the identifier line may wrap, breaking at any character over two lines; it also gets
    // the taller row and the side insets set below.
    uuidLabel_->setLineBreakMode(ui::LineBreakMode::CharWrapping);
    uuidLabel_->setNumberOfLines(2);
    const std::shared_ptr<ui::Label> lines[] = {companyInfoLabel_, rynInfoLabel_, sandboxInfoLabel_, vrnLabel_,
                                                vrnSDKLabel_,      buildTimeLabel_, uuidLabel_};
    for (const auto& label : lines) contentView_->addSubview(label);

    userLicenseButton_ = makeLicenseButton();
    contentView_->addSubview(userLicenseButton_);

    auto content = contentView_;
    content->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(root).offset(-50);
        make.left().right().equalTo(root);
    });
    appIconImgView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content);
        make.width().equalTo(65);
        make.height().equalTo(appIconImgView_->widthAnchor());
        make.centerX().equalTo(content);
    });
    std::shared_ptr<ui::View> above = appIconImgView_;
    double gap = 15;
    // The first label sits 15 points under the icon and each later one directly under the
    // previous, and the button's bottom pins the content's bottom. This makes the content view 65
    // + 15 + 6 × 36 + 44 + 36 = 376 points tall, centred 50 points above the root's middle.
    for (const auto& label : lines) {
        const bool identifier = label == uuidLabel_;
        label->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().equalTo(content).offset(identifier ? 10 : 0);
            make.trailing().equalTo(content).offset(identifier ? -10 : 0);
            make.top().equalTo(above->bottomAnchor()).offset(gap);
            make.height().equalTo(identifier ? 44 : 36);
        });
        above = label;
        gap = 0;
    }
    userLicenseButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(above->bottomAnchor());
        make.centerX().equalTo(content);
        make.width().equalTo(200);
        make.height().equalTo(36);
        make.bottom().equalTo(content);
    });
}

void QZAboutViewController::refreshData() {
    companyInfoLabel_->setText(QZLocalizedString(companyKey_));
    rynInfoLabel_->setText("RYN " + QZGlobalValue::appVersion() + "_release");
    // When the sandbox framework reports no version, the line reads only "SandBox V".
    sandboxInfoLabel_->setText("SandBox V" + veskit::QZSandboxSDK::sdkVersion().value_or(""));
    buildTimeLabel_->setText("BuildTime " + ipaBuildTime());
    // The gateway component lines are the plain page's only.
    if (vrnLabel_) vrnLabel_->setText("VRN 2.3.2");
    if (vrnSDKLabel_) vrnSDKLabel_->setText("VRN SDK upn 1.0 gateway 2.0");
    uuidLabel_->setText("UUID " + QZGlobalValue::uuid());
}

void QZAboutViewController::handleUserLicenseAction(ui::Control& sender) {
    // Only the first line of the sender's description is logged, or an empty line when it gives
    // none. Without a navigation controller nothing is pushed; otherwise each tap pushes a new
    // agreement screen, animated.
    std::vector<std::string> description;
    sender.describe(description);
    QZLOG(description.empty() ? std::string() : description.front());
    auto navigation = navigationController();
    if (!navigation) return;
    navigation->pushViewController(std::make_shared<QZAgreementViewController>(), true);
}
