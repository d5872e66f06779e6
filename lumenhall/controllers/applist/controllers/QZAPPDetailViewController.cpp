/*
 * Shows the detail page of one application, taken from dataDictionary_. On load it sends a
 * getTheAppDetailMessage request carrying the session token, company code and the app's id,
 * package and version. The first successful reply with status code 1 is stored in
 * appDetailDictioary_ and the page is built from it: a header, an operation bar hidden under the
 * detail area, and a description cut to about three lines. Buttons are told apart by tag in
 * clickButton. A header tap slides the detail area down by kBarHeight to reveal the bar and flips
 * the arrow, and a second tap slides it back.
 */
#include "controllers/applist/controllers/QZAPPDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "controllers/applist/controllers/QZDetailPageLabel.h"
#include "controllers/base/QZScreenSteps.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLImageView.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "view/QZFoldText.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;
using qzdetailpage::label;

namespace {

const ui::Color kDarkGrey = ui::Color::rgb(51, 51, 51);
const ui::Color kBlue = ui::Color::rgb(78, 161, 255);
const ui::Color kLine = ui::Color::rgb(221, 221, 221);
const ui::Color kBarBackground = ui::Color::rgb(253, 253, 253);
const ui::Color kDeleteRed = ui::Color::rgb(244, 51, 60);

// The description keeps three lines' worth of characters at 14 points less ten, then ".....更多".
constexpr float kTextSize = 14;
// Used together with kCutShorter and kMore when shortening the description in
// createTheViewOfAppDetailcontroller.
constexpr int kDescriptionLines = 3;
constexpr long kCutShorter = 10;
constexpr const char* kMore = ".....更多";
constexpr double kSlideSeconds = 0.5;

// Strings and numbers become text; nil, dictionaries and other values become an empty string, so a
// missing field shows as blank.
std::string textOf(const Value& value) { return value.isString() || value.isNumber() ? value.stringValue() : std::string(); }

}  // namespace

// Registers dataDictionary as a settable property, and the opener must set it before the view
// loads, because viewDidLoad reads it.
void QZAPPDetailViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZAPPDetailViewController>("QZAPPDetailViewController", "ViewController");
    registry.property("QZAPPDetailViewController", "dataDictionary", &QZAPPDetailViewController::setDataDictionary,
                      &QZAPPDetailViewController::dataDictionary);
}

// Turns a byte count into the megabyte text, with one decimal below 100 and none from 100 up. For
// example, 52428800 gives "51.2" and 204800000 gives "200".
std::string QZAPPDetailViewController::sizeText(const Value& appSize) {
    // A nil size stays 0 and formats as "0.0".
    double bytes = 0;
    if (appSize.isNumber()) {
        bytes = appSize.doubleValue();
    } else if (appSize.isString()) {
        const std::string text = appSize.stringValue();
        char* end = nullptr;
        bytes = std::strtod(text.c_str(), &end);
        // A string with no leading number yields empty text; a string with a leading number uses
        // that number.
        if (end == text.c_str()) return "";
    } else if (!appSize.isNil()) {
        return "";
    }
    // Read as a single-precision number, as the server's sizes are kept.
    const float megabytes = static_cast<float>(bytes) / 1024000.0F;
    if (!std::isfinite(megabytes)) return "";
    char text[64];
    std::snprintf(text, sizeof text, megabytes >= 100 ? "%.0f" : "%.1f", static_cast<double>(megabytes));
    return text;
}

// ---- life cycle

void QZAPPDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    // The bar starts covered, and showOrhideTheoperationButton reads this flag.
    showOperationView_ = false;
    // The title comes from the passed-in dictionary, before any reply arrives.
    setTitle(textOf(dataDictionary_["app_name"]));
    qzscreen::setBackTitle(*this, "QZAPPCenterViewController_back_button_title");
    if (auto navigation = navigationController()) {
        ui::TextAttributes title;
        title.foregroundColor = kDarkGrey;
        title.font = ui::Font::systemFont(16);
        navigation->navigationBar()->setTitleTextAttributes(title);
        navigation->navigationBar()->setTintColor(kBlue);
    }
    // The page itself waits for the reply, so until then only the title and the HUD are visible.
    requestOfgetAppDetailMessage();
}

void QZAPPDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->navigationBar()->setBarTintColor(kBarBackground);
    }
}

// Hides the navigation bar again on the way out.
void QZAPPDetailViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

// ---- the request

void QZAPPDetailViewController::requestOfgetAppDetailMessage() {
    (void)qzoverlay::showHUDText("", true);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const std::string token = store.sessionToken();
    const std::string company = store.loginCompanyCode().value_or("");
    const Value& appId = dataDictionary_["appId"];
    const Value& pkg = dataDictionary_["app_pkg_name"];
    const Value& version = dataDictionary_["app_version_name"];
    // If any required value is missing, the HUD is hidden and nothing is sent, leaving the page
    // empty.
    if (token.empty() || company.empty() || appId.isNil() || pkg.isNil() || version.isNil()) {
        QZLOG("the detail request lacks the session, the company or the application; nothing is sent");
        (void)qzoverlay::hideHUDanimated(true);
        return;
    }
    auto request = QZRequest::requestWithName("getTheAppDetailMessage");
    if (!request) {
        (void)qzoverlay::hideHUDanimated(true);
        return;
    }
    request->setHttpBody({{"token", Value(token)},
                          {"appId", appId},
                          {"companyCode", Value(company)},
                          {"app_pkg_name", pkg},
                          {"app_version_name", version}});
    // The body carries the session token: only its redacted form is logged.
    QZLOGF("httpBody = %s", QZLoginMethond::redactedForLog(Value(request->httpBody())).c_str());
    // Success and failure both come back to this controller, and each hides the HUD first.
    request->setDelegate(sharedAs<QZAPPDetailViewController>(), &QZAPPDetailViewController::requestSucceedMethond,
                         &QZAPPDetailViewController::requestFail);
    request->start();
}

void QZAPPDetailViewController::requestSucceedMethond(QZRequest& request) {
    (void)qzoverlay::hideHUDanimated(true);
    QZLOGF("result = %s", QZLoginMethond::redactedForLog(request.result()).c_str());
    const Value& status = request.result()["status"];
    // Replies without a status dictionary whose code is 1 are dropped silently.
    if (!status.isDictionary() || status["code"].intValue() != 1) return;
    // The page is built once.
    if (appDetailDictioary_.isDictionary()) return;
    // Only the status dictionary is kept, and the page fields are read from it.
    appDetailDictioary_ = status;
    createTheViewOfAppDetailcontroller();
}

// A failure only logs and leaves the page empty.
void QZAPPDetailViewController::requestFail(QZRequest& request) {
    (void)qzoverlay::hideHUDanimated(true);
    QZLOGF("result = %s", request.error() ? request.error()->description().c_str() : "(null)");
}

// ---- the page

void QZAPPDetailViewController::createTheViewOfAppDetailcontroller() {
    auto root = view();
    const double W = ui::Screen::main().bounds().width();
    // The header starts under the 64-point navigation bar: at 64 in a view
    // that lies under the bar, at the view's top when the view starts below it.
    const double barBottom = std::max(0.0, 64 - root->frame().y());
    const double H = root->frame().height();
    const Value& detail = appDetailDictioary_;
    auto self = sharedAs<QZAPPDetailViewController>();

    // Header.
    auto header = std::make_shared<ui::View>(ui::Rect{-1, barBottom, W + 2, kBarHeight});
    // With x at −1 and width W + 2, the left and right border lines fall just outside the screen,
    // so only the top and bottom lines show.
    header->setBackgroundColor(ui::Color::white());
    header->layer()->setBorderWidth(1);
    header->layer()->setBorderColor(kLine);
    root->addSubview(header);

    std::string iconPath = textOf(detail["app_icon_path"]);
    // Spaces are stripped from the icon path before it is percent-encoded and loaded, with the
    // bundled default icon as the placeholder.
    std::erase(iconPath, ' ');
    QZLOGF("%s --- appIconPathURL = %s", __func__, iconPath.c_str());
    auto icon = std::make_shared<ui::URLImageView>(ui::Rect{15, 17.5, 50, 50});
    icon->setBackgroundColor(ui::Color::clear());
    icon->layer()->setCornerRadius(8);
    icon->setClipsToBounds(true);
    icon->setImageWithURL(net::percentEncodeQuery(iconPath), QZImageTool::imageFormBundleImageName("app默认图标"));
    header->addSubview(icon);

    const auto iconFrame = icon->frame();
    // The name fills the top half of the icon's height to its right, and the version line sits
    // directly below it.
    auto name = label({iconFrame.maxX() + 15, iconFrame.y(), 150, iconFrame.height() / 2}, textOf(detail["app_name"]),
                      16, kDarkGrey);
    header->addSubview(name);
    // Example: version 2.1 with 52428800 bytes reads as the localized label, then ":2.1  ,
    // 51.2M".
    const std::string versionLine = QZLocalizedString("QZNewAppDetailViewController_app_version") + ":" +
                                    textOf(detail["app_version_name"]) + "  ,  " + sizeText(detail["app_size"]) + "M";
    header->addSubview(label({name->frame().x(), name->frame().maxY(), 150, 25}, versionLine, 12, kDarkGrey));

    // Covers the whole header, so a tap anywhere on it, apart from the state button added above
    // it, reaches clickButton under kHeaderTag.
    auto headerButton = ui::Button::withType(ui::ButtonType::Custom);
    headerButton->setFrame({0, 0, header->frame().width(), header->frame().height()});
    headerButton->setBackgroundColor(ui::Color::clear());
    headerButton->setTag(kHeaderTag);
    headerButton->setAccessibilityIdentifier("detailHeader");
    headerButton->addTarget(self, &QZAPPDetailViewController::clickButton, ui::ControlEventTouchUpInside);
    header->addSubview(headerButton);

    auto stateButton = ui::Button::withType(ui::ButtonType::Custom);
    stateButton->setFrame({W - 65, 17.5, 50, 50});
    stateButton->setBackgroundColor(ui::Color::clear());
    stateButton->setTag(kStateButtonTag);
    stateButton->addTarget(self, &QZAPPDetailViewController::clickButton, ui::ControlEventTouchUpInside);
    // The label always shows the installed text, whatever the app's actual state.
    stateLabel_ = label({0, 12.5, 50, 25}, QZLocalizedString("QZNewAppDetailViewController_operation_button_installed"),
                        13, kBlue);
    stateLabel_->setTextAlignment(ui::TextAlignment::Center);
    stateLabel_->setBackgroundColor(ui::Color::white());
    stateLabel_->layer()->setCornerRadius(3);
    stateLabel_->layer()->setBorderWidth(1);
    stateLabel_->layer()->setBorderColor(kBlue);
    stateLabel_->setClipsToBounds(true);
    stateButton->addSubview(stateLabel_);
    header->addSubview(stateButton);

    noteImageView_ = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("up"));
    // The arrow sits 12 points left of the state button, vertically centred in the header.
    noteImageView_->setFrame({stateButton->frame().x() - 12 - 9, header->frame().height() / 2 - 3.25, 9, 6.5});
    noteImageView_->setBackgroundColor(ui::Color::clear());
    noteImageView_->setUserInteractionEnabled(false);
    header->addSubview(noteImageView_);

    // The operation bar under the header, covered by the detail area until the header is tapped.
    auto bar = ui::Button::withType(ui::ButtonType::Custom);
    // Starting one point above the header's bottom lets the two borders overlap into a single
    // line.
    bar->setFrame({-1, header->frame().maxY() - 1, header->frame().width() + 2, header->frame().height()});
    bar->setBackgroundColor(kBarBackground);
    bar->layer()->setBorderWidth(1);
    bar->layer()->setBorderColor(kLine);
    bar->setTag(kOperationBarTag);
    bar->addTarget(self, &QZAPPDetailViewController::clickButton, ui::ControlEventTouchUpInside);
    root->addSubview(bar);
    // The icon and the text sit to either side of the bar's centre, 5.5 points from it.
    const double middle = bar->frame().width() / 2, centre = bar->frame().height() / 2;
    auto bin = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("卸载"));
    bin->setFrame({middle - 5.5 - 16, centre - 8, 16, 16});
    bin->setUserInteractionEnabled(false);
    bar->addSubview(bin);
    bar->addSubview(label({middle + 5.5, centre - 9, 50, 18}, "卸载", 13, kDeleteRed));

    // The detail area with the description.
    const double top = header->frame().maxY();
    // The detail area is added after the bar and starts at the header's bottom, so it covers the
    // bar until it is slid down.
    detailView_ = std::make_shared<ui::View>(ui::Rect{0, top, W, H - top});
    detailView_->setBackgroundColor(ui::Color::white());
    root->addSubview(detailView_);
    auto sectionTitle = label({15, 24, 50, 20}, "简介", 14, kDarkGrey);
    detailView_->addSubview(sectionTitle);
    const double textTop = sectionTitle->frame().maxY() + 12;
    // The description's first height is only a starting frame; heightForString then sets the final
    // height.
    descriptionView_ = std::make_shared<ui::TextView>(ui::Rect{15, textTop, W - 30, H - top - textTop});
    descriptionView_->setEditable(false);
    descriptionView_->setScrollEnabled(false);
    descriptionView_->setFont(ui::Font::systemFont(kTextSize));
    descriptionView_->setTextColor(kDarkGrey);
    const std::string description = textOf(detail["app_description"]);
    descriptionView_->setAttributedText(QZFoldText::styled(description, kTextSize));
    auto frame = descriptionView_->frame();
    // The height is measured at the frame's width, and the view cannot scroll.
    frame.size.height = QZFoldText::heightForString(*descriptionView_, static_cast<float>(frame.width()));
    descriptionView_->setFrame(frame);
    detailView_->addSubview(descriptionView_);

    // The cut: the kept characters black, ".....更多" red; a description that fits shows whole.
    const long keep = QZFoldText::judge(*descriptionView_, kTextSize, 0, kDescriptionLines) - kCutShorter;
    // The keep count is what judge reports for three lines, less 10. For example, 60 gives 50, so
    // an 80-character description shows 50 characters plus the marker; a description no longer
    // than the keep count shows whole.
    if (QZFoldText::length(description) > keep) {
        const std::string kept = QZFoldText::cut(description, keep);
        auto text = QZFoldText::styled(kept + kMore, kTextSize);
        ui::TextAttributes black, red;
        black.foregroundColor = ui::Color::black();
        red.foregroundColor = kDeleteRed;
        // The attribute ranges use the kept text's length as measured by QZFoldText::length, so
        // that length and text.length() need to count in the same units.
        const auto keptUnits = static_cast<std::size_t>(QZFoldText::length(kept));
        text.addAttributes(black, {0, keptUnits});
        text.addAttributes(red, {keptUnits, text.length() - keptUnits});
        descriptionView_->setAttributedText(text);
    }
}

// ---- the buttons

void QZAPPDetailViewController::clickButton(ui::Control& button) {
    // The state button and operation bar cases only log; only the header tap changes the page.
    switch (button.tag()) {
    case kHeaderTag:
        QZLOG("展开操作栏");
        // Must run before the toggle below, because it reads the old flag value to decide which
        // direction to slide.
        showOrhideTheoperationButton();
        showOperationView_ = !showOperationView_;
        break;
    case kStateButtonTag: QZLOG("打开应用"); break;
    case kOperationBarTag: QZLOG("进行删除操作"); break;
    default: break;
    }
}

void QZAPPDetailViewController::showOrhideTheoperationButton() {
    // Does nothing before the page is built.
    if (!detailView_ || !noteImageView_) return;
    std::weak_ptr<QZAPPDetailViewController> weak = sharedAs<QZAPPDetailViewController>();
    // With the flag false, as on the first tap, the detail area moves down to uncover the bar.
    const bool uncover = !showOperationView_;
    ui::View::animate(kSlideSeconds, [weak, uncover] {
        auto self = weak.lock();
        if (!self) return;
        auto centre = self->detailView_->center();
        // The move is relative to the current centre, so the up and down moves must alternate to
        // keep the area lined up with the bar.
        centre.y += uncover ? kBarHeight : -kBarHeight;
        self->detailView_->setCenter(centre);
    });
    ui::View::animate(kSlideSeconds, [weak, uncover] {
        // The arrow rotates to π when the bar is uncovered and to 2π, which looks the same as
        // unrotated, when it is covered again.
        if (auto self = weak.lock())
            self->noteImageView_->setTransform(ui::AffineTransform::rotation(uncover ? std::numbers::pi : 2 * std::numbers::pi));
    });
}
