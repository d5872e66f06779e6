/*
 * Runs the first step of password recovery as a three-row form whose entries arrive through
 * transmitTelephoneNumAndUserName, which keeps companyCode_ and phoneNumber_ and turns Next on
 * once both are non-empty. Leaving the company field starts a "checkTheServer" lookup when the
 * stored code is missing or differs from companyCode_; a reply whose record code is 10 writes the
 * server address and orgCode into storage. Next checks the number, saves the company code and
 * either sends "requestGetVerifyCode" or, inside the 60-second window of an earlier request, opens
 * the code screen with the seconds left. Each request owns an overlay entry keyed by its address,
 * so a reply hides only its own.
 */
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdViewController.h"

#include <cstdlib>

#include "controllers/login/QZCompanyCodeCheck.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

// Background of Next when both entries are filled, and when either is missing.
const ui::Color kEnabled = ui::Color::rgb(78, 161, 255);
const ui::Color kDisabled = ui::Color::rgb(221, 221, 221);

// An entry counts only when it is set and non-empty; nullopt and "" are both treated as missing.
bool usable(const std::optional<std::string>& text) { return text && !text->empty(); }

// The request's error code for HUD messages, or 0 when the request carries no error object.
long errorCode(const QZRequest& request) { return request.error() ? static_cast<long>(request.error()->code()) : 0; }

}  // namespace

// The form has three rows of 50 points and an 80-point footer holding Next. The company code
// starts as the stored login code, which may be nullopt, so a remembered code already counts
// toward enabling Next.
QZForgetPwdViewController::QZForgetPwdViewController()
    : QZFormTableSource({.rows = 3, .rowHeight = 50, .headerHeight = 10, .footerHeight = 80}),
      companyCode_(QZLocalPersistenceUtil::sharedInstance().loginCompanyCode()) {}

QZForgetPwdViewController::~QZForgetPwdViewController() = default;

void QZForgetPwdViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZForgetPwd_Authentication"));
    navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain, nullptr));
    setEdgesForExtendedLayout(0);  // the table starts below the navigation bar
    auto root = view();
    root->setBackgroundColor(ui::Color::white());

    tableView_ = makeFormTable(sharedAs<QZForgetPwdViewController>(), root, "forgetPwdTableView");
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void QZForgetPwdViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Forces the navigation bar visible, without animation, on every appearance, whatever state
    // the previous screen left it in.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

std::shared_ptr<ui::Button> QZForgetPwdViewController::nextBtn() {
    if (!nextBtn_) {
        nextBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        nextBtn_->setTitle(QZLocalizedString("QZSetGestureCodeViewController_button_title"), ui::ControlStateNormal);
        nextBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        nextBtn_->layer()->setCornerRadius(4);
        // Starts grey and untouchable; updateNextButton is the only place that turns it on.
        nextBtn_->setBackgroundColor(kDisabled);
        nextBtn_->setUserInteractionEnabled(false);
        nextBtn_->setAccessibilityIdentifier("nextBtn");
        // Fires on touch-down, so the action runs as soon as the finger lands rather than on
        // release.
        nextBtn_->addTarget(sharedAs<QZForgetPwdViewController>(), &QZForgetPwdViewController::nextBtnClicked,
                            ui::ControlEventTouchDown);
    }
    return nextBtn_;
}

// ---- the table -----------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> QZForgetPwdViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
    // Reuses a queued cell of the right type; an empty queue or a failed cast leads to a new cell.
    auto cell = std::dynamic_pointer_cast<QZForgetPwdTableViewCell>(
        table.dequeueReusableCell(QZForgetPwdTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QZForgetPwdTableViewCell>();
    // Every cell, reused or new, reports its text back through transmitTelephoneNumAndUserName on
    // this controller.
    cell->setDelegate(std::static_pointer_cast<QZForgetPwdCellDelegate>(sharedAs<QZForgetPwdViewController>()));
    cell->cellConfigWithIndex(indexPath);
    return cell;
}

std::shared_ptr<ui::View> QZForgetPwdViewController::viewForFooterInSection(ui::TableView&, long) {
    // Built once and cached, so later calls neither rebuild the band nor add the Next button a
    // second time.
    if (footer_) return footer_;
    const double width = ui::Screen::main().bounds().size.width;
    footer_ = greyBand(formShape().footerHeight);
    auto button = nextBtn();
    // Inset 20 points on each side and 30 from the top. On a 375-point screen the button is 335 by
    // 44 and ends at 74, inside the 80-point footer.
    button->setFrame(ui::Rect(20, 30, width - 40, 44));
    footer_->addSubview(button);
    return footer_;
}

// ---- entries -------------------------------------------------------------------

void QZForgetPwdViewController::transmitTelephoneNumAndUserName(const std::string& text, long tag) {
    // Runs before the entry below is applied, so the lookup compares and sends companyCode_ as it
    // stands. For example, stored "A1" with companyCode_ "B2" gives a lookup. When both are
    // missing, requestCheckTheServer is still called and shows the no-company error.
    if (tag == QZForgetPwdTableViewCell::kCompanyFieldLeft) {
        const auto stored = QZLocalPersistenceUtil::sharedInstance().loginCompanyCode();
        if (!usable(stored) || stored != companyCode_) requestCheckTheServer();
    }
    // Tag 2 is the phone row and tag 0 the company row; any other tag changes nothing but still
    // refreshes the button.
    if (tag == 2) phoneNumber_ = text;
    if (tag == 0) companyCode_ = text;
    updateNextButton();
}

void QZForgetPwdViewController::updateNextButton() {
    const bool complete = usable(companyCode_) && usable(phoneNumber_);
    auto button = nextBtn();
    button->setBackgroundColor(complete ? kEnabled : kDisabled);
    button->setUserInteractionEnabled(complete);
}

void QZForgetPwdViewController::nextBtnClicked(ui::Control&) {
    if (isViewLoaded()) view()->endEditing(true);  // a company field left now may start its lookup first
    // A number that was never entered is checked as an empty string.
    if (!QZPhoneValidateObject::validateMobileNoStrict(phoneNumber_.value_or(""))) {
        qzoverlay::displayHudError(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"));
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Saved before any request, so storage holds the code that Next was pressed with; an empty or
    // missing code leaves storage as it was.
    if (usable(companyCode_)) store.setLoginCompanyCode(*companyCode_);
    // With no earlier request, or more than 59 seconds since one, a new code is requested;
    // otherwise the code screen continues the running window. Example: 15 seconds ago opens it
    // counting 45, while 60 seconds ago sends again.
    const auto elapsed = qzrecovery::secondsSinceLastCodeRequest();
    if (!elapsed || *elapsed > 59) {
        requestSMGCode();
        return;
    }
    openCodeScreen(60 - *elapsed);
}

std::shared_ptr<QZGetVerifyCodeViewController> QZForgetPwdViewController::makeCodeScreen() {
    auto code = std::make_shared<QZGetVerifyCodeViewController>();
    // Verify type 0 is the reset path: a valid code on that screen opens the reset password
    // screen.
    code->setVerifyType(0);
    return code;
}

// Default message table for refused code requests; subclasses may replace it through this virtual.
std::span<const qzrecovery::CodeMessage> QZForgetPwdViewController::codeRequestMessages() const {
    return qzrecovery::kCodeRequestMessages;
}

void QZForgetPwdViewController::openCodeScreen(std::int32_t countNum) {
    auto code = makeCodeScreen();
    code->setPhoneNumber(phoneNumber_.value_or(""));
    code->setCountNum(countNum);
    // The number is marked as registered, matching the body that requestSMGCode sends.
    code->setIsRegisted(true);
    // Pushes only when this screen sits in a navigation controller; otherwise the code screen is
    // built and dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(code, true);
}

// ---- overlays ------------------------------------------------------------------

void QZForgetPwdViewController::showOverlayFor(const QZRequest& request) {
    std::shared_ptr<ui::ProgressOverlay> overlay;
    // The overlay exists only once the view is loaded. The map still gets an entry, possibly null,
    // so requestsAwaited counts the request and hideOverlayOf finds it.
    if (isViewLoaded()) {
        overlay = std::make_shared<ui::ProgressOverlay>(view()->bounds());
        overlay->setRemoveFromSuperViewOnHide(true);
        view()->addSubview(overlay);
        overlay->show(true);
    }
    // Keyed by the request's address, so the reply must come on the same request object. A later
    // request at the same address replaces the entry.
    overlays_[&request] = overlay;
}

void QZForgetPwdViewController::hideOverlayOf(const QZRequest& request) {
    const auto found = overlays_.find(&request);
    // An unknown request, such as a second reply to the same one, does nothing.
    if (found == overlays_.end()) return;
    if (found->second) found->second->hide(true);
    overlays_.erase(found);
}

void QZForgetPwdViewController::hideAllOverlays() {
    // Hides every progress overlay among the view's subviews, including those of other requests,
    // but leaves overlays_ untouched. Each entry therefore stays until its own reply removes it.
    if (!isViewLoaded()) return;
    for (const auto& sub : view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) overlay->hide(true);
}

// ---- company lookup ------------------------------------------------------------

void QZForgetPwdViewController::requestCheckTheServer() {
    // Only nullopt stops here; an empty string goes on to the lookup.
    if (!companyCode_) {
        // Never entered and none stored: nothing to look up.
        hideAllOverlays();
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_companyCode_no_exit"));
        return;
    }
    // Blanks are stripped and written back, so both the lookup and a later Next use the trimmed
    // code.
    companyCode_ = qzcompanycheck::withoutBlanks(*companyCode_);
    auto request = QZRequest::requestWithName("checkTheServer");
    if (!request) {
        QZLOG("exception---the company-code lookup cannot be made");
        hideAllOverlays();
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_companyCode_no_exit"));
        return;
    }
    request->setHttpBody(qzcompanycheck::body(*companyCode_));
    request->setDelegate(sharedAs<QZForgetPwdViewController>(), &QZForgetPwdViewController::requestSucceedMethondURLCloud,
                         &QZForgetPwdViewController::requestFailURLCloud);
    // Sets the project-wide URL-cloud flag before the lookup starts; nothing in this controller
    // sets it back.
    QZProjectInfo::sharedInstance().setIsURLCloud(true);
    // The overlay entry is made before start, so it already exists when the reply is handled.
    showOverlayFor(*request);
    request->start();
}

void QZForgetPwdViewController::requestSucceedMethondURLCloud(QZRequest& request) {
    hideOverlayOf(request);
    qzrecovery::logReply("forgot password: company lookup", request);
    const auto code = request.resultCode();
    // Only result code 10 carries a record. Any other code, or none (shown as 0), goes to the
    // account refusal messages.
    if (code == 10) {
        requestCheckServerResponseDataProcess(request);
        return;
    }
    qzrecovery::showRefusal(qzrecovery::kAccountRefusals, code.value_or(0), request.result());
}

void QZForgetPwdViewController::requestFailURLCloud(QZRequest& request) {
    qzrecovery::logFailure("forgot password: company lookup", request);
    qzoverlay::displayHudError(qzrecovery::withCode("QZRequest_server_connect_error", errorCode(request)));
    hideOverlayOf(request);
}

void QZForgetPwdViewController::requestCheckServerResponseDataProcess(QZRequest& request) {
    std::string error;
    // Parses the record from the reply; on failure the record is empty and error holds the reason
    // for the log.
    auto record = qzcompanycheck::directoryRecord(request.result(), &error);
    // The record's code is a decimal string: "10" gives 10, while a missing or non-numeric code
    // gives 0, which is refused and shown as 0.
    const long long recordCode = record && record->code ? std::strtoll(record->code->c_str(), nullptr, 10) : 0;
    if (!record || recordCode != 10) {
        if (!record) QZLOGF("forgot password: unreadable company lookup reply: %s", error.c_str());
        ProgressHUD::displayHudError(qzrecovery::withCode("QZLoginViewController_companyCode_no_exit", recordCode));
        return;
    }
    // A usable server address, with blanks stripped, is written to the IPTextField setting; the
    // result of the write is not checked.
    if (usable(record->serverUrl)) {
        auto defaults = foundation::UserDefaults::standardUserDefaults();
        (void)defaults.setObject(Value(qzcompanycheck::withoutBlanks(*record->serverUrl)), QZSettingsKey::IPTextField);
        (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one
    }
    // A usable orgCode replaces the stored login code but not companyCode_. The two may then
    // differ the next time the field is left, which starts another lookup.
    if (usable(record->orgCode)) QZLocalPersistenceUtil::sharedInstance().setLoginCompanyCode(*record->orgCode);
}

// ---- SMS code request ----------------------------------------------------------

void QZForgetPwdViewController::requestSMGCode() {
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    if (!request) {
        QZLOG("forgot password: no request \"requestGetVerifyCode\"; nothing is sent");
        return;
    }
    // The phone number goes as "" when it was never entered; isRegisted is always true on this
    // screen.
    request->setHttpBody({{"phoneNum", Value(phoneNumber_.value_or(""))}, {"isRegisted", Value(true)}});
    request->setDelegate(sharedAs<QZForgetPwdViewController>(), &QZForgetPwdViewController::requestSucceedMethond,
                         &QZForgetPwdViewController::requestFail);
    request->start();
    showOverlayFor(*request);
}

void QZForgetPwdViewController::requestSucceedMethond(QZRequest& request) {
    hideOverlayOf(request);
    qzrecovery::logReply("forgot password: code request", request);
    const auto code = request.resultCode();
    // A missing result code also counts as refused and is shown as 0, with messages from
    // codeRequestMessages.
    if (code != 10) {
        qzrecovery::showRefusal(codeRequestMessages(), code.value_or(0), request.result());
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto userId = qzrecovery::dataText(request.result(), "userId");
    // The user id and the current time are stored only when the reply carries a usable userId; the
    // code screen opens with a full 60 seconds either way.
    if (usable(userId)) {
        store.setClientUserId(*userId);
        store.setCountRecordTime(QZTimeCalculate::sharedInstance().getCurrentTime());
    }
    openCodeScreen(60);
}

void QZForgetPwdViewController::requestFail(QZRequest& request) {
    qzrecovery::logFailure("forgot password: code request", request);
    hideOverlayOf(request);
    ProgressHUD::displayHudError(qzrecovery::withCode("QZRequest_server_connect_error", errorCode(request)));
}
