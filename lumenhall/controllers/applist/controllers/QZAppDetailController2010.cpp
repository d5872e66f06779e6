/*
 * Shows the detail of one managed application as a table of sections (header, introduction, latest
 * news, notices, delivery information; an H5 application has no news), with an operation button
 * below it and, for an installed H5 application, a delete item. Loading the view starts the detail
 * request, sets the first install state and makes the install-state timer, whose ticks set
 * appState_ and the button's look. Pressing the button runs the install flow in its detail
 * variant. The flow's start pauses the ticks and its finish or fail resumes them. A reply with
 * code 80 swaps the page for the removed page and stops the timer.
 */
#include "controllers/applist/controllers/QZAppDetailController2010.h"

#include <algorithm>

#include "common/DataManager/QZH5Applications.h"
#include "controllers/applist/QZDetailOperationButton.h"
#include "controllers/applist/controllers/QZAppDetailHeaderCell.h"
#include "controllers/applist/controllers/QZAppDetailInfoCell.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Error.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"
#include "view/widgets/UIColor+QZ.h"

using foundation::Value;

namespace {

// The content a section shows. For an H5 application, sections after 1 show the content one
// further on.
constexpr long kHeaderContent = 0, kIntroductionContent = 1, kNewsContent = 2, kNoticesContent = 3;

}  // namespace

// The live variant ends an installed record's reply without redrawing when the policy hand-over
// reports no policy.
const QZAppDetailVariant QZAppDetailVariant::kLive{
    /*showsPageWithoutPolicy=*/false,
    /*states=*/QZAppDetailStateVariant::kLive,
};

// The older variant shows the page even without a policy.
const QZAppDetailVariant QZAppDetailVariant::kOlder{
    /*showsPageWithoutPolicy=*/true,
    /*states=*/QZAppDetailStateVariant::kOlder,
};

QZAppDetailController2010::QZAppDetailController2010() : QZAppDetailController2010(QZAppDetailVariant::kLive) {}

QZAppDetailController2010::QZAppDetailController2010(const QZAppDetailVariant& variant) : variant_(variant) {}

// The timer goes with the screen (its destructor invalidates it).
QZAppDetailController2010::~QZAppDetailController2010() = default;

// Makes the screen creatable by name, with appInfoModel and appState settable as properties before
// the push.
void QZAppDetailController2010::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZAppDetailController2010>("QZAppDetailController2010", "QZViewController");
    registry.property("QZAppDetailController2010", "appInfoModel", &QZAppDetailController2010::setAppInfoModel,
                      &QZAppDetailController2010::appInfoModel);
    registry.property("QZAppDetailController2010", "appState", &QZAppDetailController2010::setAppState,
                      &QZAppDetailController2010::appState);
}

// Empty when there is no record or the record has no package name.
std::string QZAppDetailController2010::pkgName() const {
    return appInfoModel_ ? appInfoModel_->pkgName.value_or("") : std::string();
}

// ---- life cycle

void QZAppDetailController2010::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setTitle(appInfoModel_ ? appInfoModel_->appName.value_or("") : std::string());
    isOffTimer_ = false;
    // The timer calls refreshTimerMethond in the default run-loop mode while the screen is shown,
    // and calls the become-active and enter-background hooks, which pass those events on to it.
    refreshTimer_ = QZInstallStateTimer::forScreen(
        sharedAs<QZAppDetailController2010>(), &QZAppDetailController2010::refreshTimerMethond,
        dispatch::mainloop::kDefaultMode, QZInstallStateTimer::ObserveWhile::Shown,
        &QZAppDetailController2010::appBecomeActiveAppDetail, &QZAppDetailController2010::appEnterBackgroundAppDetail);

    loadPageViews();

    // The request starts before the first state is chosen. Its reply replaces appInfoModel_ later,
    // on the main thread.
    requestOfgetAppNewDetailMessage();
    markInstall_ = 0;

    // An H5 application's state is chosen once here from the H5 host: a non-empty information
    // dictionary means installed, a running download means installing, and anything else means not
    // installed. A native application gets an immediate tick instead.
    const bool h5 = appInfoModel_ && appInfoModel_->isH5App();
    if (h5) {
        const Value info = QZH5Applications::applicationInformation(pkgName());
        if (info.isDictionary() && info.count() > 0) appState_ = kStateInstalled;
        else if (QZDownloadH5FileHandle::sharedInstance()->isDownloading(pkgName())) appState_ = kStateInstalling;
        else appState_ = kStateNotInstalled;
        isH5App_ = true;
        if (appState_ == kStateInstalling) isInstallingH5App_ = true;
    } else {
        refreshTimerMethond();
    }
}

void QZAppDetailController2010::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // The removed page follows no install state.
    if (refreshTimer_ && !removedPage_) refreshTimer_->viewWillAppear();
    // Shows the navigation bar, opaque, so the table and button lay out below it.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->navigationBar()->setTranslucent(false);
    }
}

void QZAppDetailController2010::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
}

// Reloads so the automatic-height rows measure again at the new width.
void QZAppDetailController2010::viewWillTransitionToSize(ui::Size size) {
    QZViewController::viewWillTransitionToSize(size);
    if (tableView_) tableView_->reloadData();
}

// ---- views

void QZAppDetailController2010::loadPageViews() {
    // Both views must be subviews before the constraints, which tie them to the root view and to
    // each other.
    view()->addSubview(tableView());
    view()->addSubview(operationButton());
    qz_appDetailViewControllerConstraints();
}

void QZAppDetailController2010::showRecord() { reloadTableView(); }

// Used only by the removed page, which takes the whole view.
void QZAppDetailController2010::removePageViews() {
    if (tableView_) tableView_->removeFromSuperview();
    if (operationButton_) operationButton_->removeFromSuperview();
}

// Made on first use. Rows size themselves, estimated at 100, with no separators or scroll
// indicator.
std::shared_ptr<ui::TableView> QZAppDetailController2010::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        tableView_->setDataSource(sharedAs<QZAppDetailController2010>());
        tableView_->setDelegate(sharedAs<QZAppDetailController2010>());
        tableView_->setEstimatedRowHeight(100);
        tableView_->setRowHeight(ui::TableView::kAutomaticDimension);
        tableView_->setBackgroundColor(qzcolor::colorWithHexString(kBackground));
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
    return tableView_;
}

std::shared_ptr<ui::Button> QZAppDetailController2010::operationButton() {
    if (!operationButton_) {
        std::weak_ptr<QZAppDetailController2010> weak = sharedAs<QZAppDetailController2010>();
        // The press handler holds the screen weakly, so a press after the screen is gone does
        // nothing.
        operationButton_ = qzdetailbutton::make(18, [weak](ui::Control& button) {
            if (auto self = weak.lock()) self->clickButtonToOperationMethond(button);
        });
    }
    return operationButton_;
}

std::shared_ptr<ui::BarButtonItem> QZAppDetailController2010::rightItem() {
    if (!rightItem_) {
        std::weak_ptr<QZAppDetailController2010> weak = sharedAs<QZAppDetailController2010>();
        rightItem_ = std::make_shared<ui::BarButtonItem>(
            QZLocalizedString("QZNewAppDetailViewController_delete_button_title"), ui::BarButtonItemStyle::Plain,
            [weak](ui::BarButtonItem&) {
                if (auto self = weak.lock()) self->rightItemClicked();
            });
    }
    return rightItem_;
}

void QZAppDetailController2010::qz_appDetailViewControllerConstraints() {
    auto root = view();
    // The button is 270 by 36, centred, 28 above the bottom when isNavgationChanged is set and 8
    // otherwise. The table ends 8 above the button.
    const double bottom = QZLocalPersistenceUtil::sharedInstance().isNavgationChanged() ? 28 : 8;
    auto button = operationButton_;
    tableView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().left().right().equalTo(root);
        make.bottom().equalTo(button->topAnchor()).offset(-8);
    });
    button->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        make.width().equalTo(270);
        make.height().equalTo(36);
        make.bottom().equalTo(root).offset(-bottom);
    });
}

// ---- table

long QZAppDetailController2010::numberOfSectionsInTableView(ui::TableView&) { return isH5App_ ? 4 : 5; }

// Builds each section's row from the section-to-content mapping. For a native application, section
// 4 falls to the default case and shows delivery information. For an H5 application, section 2
// shows notices (content 3) and section 3 shows delivery information (content 4).
std::shared_ptr<ui::TableViewCell> QZAppDetailController2010::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
    const long section = indexPath.section;
    // An H5 application has no latest news: its later sections show the next content.
    const long content = isH5App_ && section > 1 ? section + 1 : section;
    if (content == kHeaderContent) {
        auto header = QZAppDetailHeaderCell::cellWithTableView(table);
        header->setAppModel(appInfoModel_);
        return header;
    }
    auto cell = QZAppDetailInfoCell::cellWithTableView(table);
    // A section shows all its content when its bit in expandStatus_ is set. Sections outside 0 to
    // 62 never expand, which keeps the shift within 64 bits.
    cell->setShowAllContent(section >= 0 && section < 63 && (expandStatus_ & (std::int64_t{1} << section)) != 0);
    switch (content) {
    case kIntroductionContent:
        cell->setTitle(QZLocalizedString("QZNewAppDetailViewController_app_introduction"));
        cell->setContent(appInfoModel_ ? appInfoModel_->appDesc.value_or("") : std::string());
        break;
    case kNewsContent:
        cell->setTitle(QZLocalizedString("QZNewAppDetailViewController_latest_dynamic_state"));
        cell->setContent(appInfoModel_ ? appInfoModel_->abstract.value_or("") : std::string());
        break;
    case kNoticesContent:
        cell->setTitle(QZLocalizedString("QZNewAppDetailViewController_notice_message"));
        cell->setTips(noticeArr().value_or(std::vector<std::string>{}));
        break;
    default:
        cell->setTitle(QZLocalizedString("QZNewAppDetailViewController_deliver_information"));
        cell->setAppModel(appInfoModel_);
        break;
    }
    return cell;
}

std::shared_ptr<ui::View> QZAppDetailController2010::viewForFooterInSection(ui::TableView&, long) {
    return std::make_shared<ui::View>();
}

// A tap expands one middle section for good. With 5 native sections, taps on sections 1 to 3
// expand; with 4 H5 sections, only sections 1 and 2 do.
void QZAppDetailController2010::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    const long section = indexPath.section;
    // The header and the delivery information never expand; an expanded row stays so.
    if (section <= 0 || section >= numberOfSectionsInTableView(table) - 1) return;
    expandStatus_ |= std::int64_t{1} << section;
    table.reloadData();
}

// The notices come from the record's policy. A common user sees only the VPN notice, and nothing
// when that notice is absent. An appSort of "0" or an H5 application gives no notices at all.
std::optional<std::vector<std::string>> QZAppDetailController2010::noticeArr() const {
    if (!appInfoModel_) return std::nullopt;
    std::vector<std::string> notices = appInfoModel_->dealWithPolicyModel().value_or(std::vector<std::string>{});
    if (isCommonUser_) {
        const std::string vpn = QZLocalizedString("QZNewAppDetailViewController_app_policy_vpn");
        if (std::find(notices.begin(), notices.end(), vpn) == notices.end()) return std::nullopt;
        notices = {vpn};
    }
    if (appInfoModel_->appSort == "0") return std::nullopt;
    if (appInfoModel_->isH5App()) return std::nullopt;
    return notices;
}

// ---- button and delete item

void QZAppDetailController2010::setTheAppStateOnButton() {
    (void)qzdetailbutton::showState(*operationButton(), appState_);
    // The delete item is set only for an installed H5 application and is removed in every other
    // state.
    if (isH5App_) navigationItem()->setRightBarButtonItem(appState_ == kStateInstalled ? rightItem() : nullptr);
}

// The button is updated before the rows so both show the same appState_.
void QZAppDetailController2010::reloadTableView() {
    setTheAppStateOnButton();
    if (tableView_) tableView_->reloadData();
}

// The flow gets the record and state shown when the press happened.
void QZAppDetailController2010::clickButtonToOperationMethond(ui::Control&) {
    installFlow()->buttonPressed(appInfoModel_, appState_);
}

// ---- the install flow

std::shared_ptr<QZAppInstallFlow> QZAppDetailController2010::installFlow() {
    // Made on first use with this screen as the flow's host.
    if (!installFlow_)
        installFlow_ = QZAppInstallFlow::create(QZAppInstallVariant::kDetail,
                                                std::static_pointer_cast<QZAppInstallFlowHost>(
                                                    sharedAs<QZAppDetailController2010>()));
    return installFlow_;
}

std::shared_ptr<ui::ViewController> QZAppDetailController2010::installFlowScreen() {
    return sharedAs<QZAppDetailController2010>();
}

// The button shows loading, and ticks stop so they cannot overwrite it until the flow finishes or
// fails.
void QZAppDetailController2010::installFlowDidStart(const Record&) {
    appState_ = kStateLoading;
    (void)qzdetailbutton::showState(*operationButton(), appState_);
    isOffTimer_ = true;
}

// isInstallingH5App_ is read only on the H5 path of a tick. It lets a downloading package show as
// installing.
void QZAppDetailController2010::installFlowDidFinish(const Record& record) {
    isOffTimer_ = false;
    isInstallingH5App_ = true;
    // The device took it, or the package is downloading: installing until a
    // look, at once while shown, says otherwise.
    const bool follows = acceptedInstalls_.follow(record) || isH5App_;
    // An immediate tick happens only while the timer exists, which is while the screen is shown.
    if (follows && refreshTimer_ && refreshTimer_->timer()) refreshTimerMethond();
}

// Ticks resume, and the next tick replaces the loading state.
void QZAppDetailController2010::installFlowDidFail(const Record&) { isOffTimer_ = false; }

// Only the first "%@" in the confirmation title is replaced by the application's name.
void QZAppDetailController2010::rightItemClicked() {
    std::string title = QZLocalizedString("QZNewAppDetailViewController_app_confirm_delete");
    const std::string name = appInfoModel_ ? appInfoModel_->appName.value_or("") : std::string();
    if (const auto at = title.find("%@"); at != std::string::npos) title.replace(at, 2, name);
    auto alert = QZAlertView::alertViewWithTitle(title, "", sharedAs<QZAppDetailController2010>());
    alert->setCancelButtonTitle(QZLocalizedString("alertView_cancel_button_title"));
    alert->setOtherButtonTitle(QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

// Index 1 is the confirm button. `keep` holds the screen through the uninstall and the pop, which
// may release it.
void QZAppDetailController2010::alertView(QZAlertView&, long clickedButtonAtIndex) {
    if (clickedButtonAtIndex != 1) return;
    auto keep = sharedAs<QZAppDetailController2010>();
    QZH5Applications::unstallApplication(pkgName());
    if (auto navigation = navigationController()) (void)navigation->popViewControllerAnimated(true);
}

// ---- removed page

void QZAppDetailController2010::greateTheViewWhenTheAppIsDelete() {
    if (removedPage_) return;
    removePageViews();
    auto root = view();
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("空白页_06"));
    image->setAccessibilityIdentifier("removedImage");
    root->addSubview(image);
    const ui::Size size = image->image() ? image->image()->size() : ui::Size{};
    image->makeConstraints([&](ui::ConstraintMaker& make) {
        make.center().equalTo(root);
        make.width().equalTo(size.width);
        make.height().equalTo(size.height);
    });
    auto label = std::make_shared<ui::Label>();
    label->setText(QZLocalizedString("QZNewAppDetailViewController_app_isnot_exit"));
    label->setTextColor(ui::Color::white(0.4));
    label->setFont(ui::Font::systemFont(16));
    label->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(image->bottomAnchor()).offset(25);
        make.centerX().equalTo(root);
    });
    removedPage_ = image;
}

// ---- the detail request

void QZAppDetailController2010::requestOfgetAppNewDetailMessage() {
    (void)qzoverlay::showOverlay(*this);
    // With no request to send, the overlay is hidden and the record from the creator stays.
    auto request = QZAppInstallFlow::detailRequest(appInfoModel_.get());
    if (!request) {
        // Nothing to ask about: the record of the creator stays, only the log tells.
        qzoverlay::hideOverlays(*this);
        return;
    }
    request->setDelegate(sharedAs<QZAppDetailController2010>(), &QZAppDetailController2010::requestSucceedMethond,
                         &QZAppDetailController2010::requestFail);
    request->start();
}

// Code 80 shows the removed page and code 10 reads the reply. Any other code only logs and hides
// the overlay.
void QZAppDetailController2010::requestSucceedMethond(QZRequest& request) {
    QZLOGF("logInfo:%s %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str());
    qzoverlay::hideOverlays(*this);
    const auto code = request.resultCode();
    if (code == 80) {
        greateTheViewWhenTheAppIsDelete();
        // No more ticks: the timer goes and a start still waiting is called off.
        if (refreshTimer_) refreshTimer_->viewWillDisappear();
        QZLOG("logInfo:the application no longer exists on the server");
        return;
    }
    if (code != 10) return;
    const Value& reply = request.result();
    isCommonUser_ = qzuserinfo::storeUserInfo(reply["userInfo"], qzuserinfo::UserTypeRule::ThreeOrNot);
    std::string error;
    auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(reply["app"], &error);
    if (!record) {
        // The record of the creator stays shown.
        QZLOGF("logInfo:the detail reply has no readable application: %s", error.c_str());
        showRecord();
        return;
    }
    // From here the screen shows the server's record, but the install state stays as the ticks set
    // it.
    appInfoModel_ = record;

    // Update counts as installed for the policy check.
    const bool installed = appState_ == kStateInstalled || appState_ == kStateUpdate;
    // Without a policy the live detail's reply ends there; a twin may still show its page.
    if (installed &&
        qzpolicy::handPolicyOfUnchangedInstalled(*record, isCommonUser_) == qzpolicy::UnchangedHandOver::NoPolicy &&
        !variant_.showsPageWithoutPolicy)
        return;
    showRecord();
}

// An unparsable reply (3840 or CannotParseResponse) gets its own message. Any other failure shows
// the no-network text with the code, so a missing error gives "(0)".
void QZAppDetailController2010::requestFail(QZRequest& request) {
    const auto& error = request.error();
    QZLOGF("logInfo:%s %s", error ? error->description().c_str() : "(null)",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str());
    qzoverlay::hideOverlays(*this);
    const std::int64_t code = error ? error->code() : 0;
    // A reply that is no JSON: the request layer names it CannotParseResponse.
    if (code == 3840 || code == static_cast<std::int64_t>(QZRequestErrorCode::CannotParseResponse)) {
        ProgressHUD::displayHudError("没有找到资源(3840)");
        return;
    }
    ProgressHUD::displayHudError(QZLocalizedString("QZRequest_no_net") + "(" + std::to_string(code) + ")");
}
