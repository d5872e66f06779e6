/*
 * Runs the settings list screen: a plain table rebuilt on every appearance, with heights that
 * scale pixel design values by the screen height. Its sections and rows come from a property-list
 * tree read once from the portal resources. Each cell gets a fresh model from its tree row plus
 * the stored real name, and the variant decides each row's kind, the cell class and what a tap
 * does. A navigation row pushes its named screen, the version row's cell block starts the
 * update-check request, and the log-out row asks for confirmation before clearing signed-in state.
 * requestStyle_ tells the shared success and failure callbacks which request answered.
 */
#include "controllers/setting/settingMainVC/QZMainSettingViewController.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZBundle.h"
#include "controllers/base/QZScreenSteps.h"
#include "view/hud/ProgressOverlay+QZ.h"
#include "controllers/setting/settingMainVC/QZSettingMainModel.h"
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "platform/foundation/Files.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/clientUpdate/QZClientUpdateCheck.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogOffRequests.h"
#include "utility/logOut/QZLogOutConfirmation.h"
#include "utility/logOut/QZLogout.h"
#include "utility/network/QZRequest.h"
#include "view/dialog/UIUtils.h"

namespace {

constexpr const char* kLogPrefix = "settings list";
const ui::Color kBackground = ui::Color::rgb(245, 245, 245);

// Only these two exact point sizes count; other tall screens use the full height for section 0.
bool notchedScreen(ui::Size s) { return (s.width == 375 && s.height == 812) || (s.width == 414 && s.height == 896); }

QZMainSettingVariant plainVariant() {
    // The plain list's variant: its rows table, fixed numbers, QZSettingMainModel models and
    // default-style QZSettingMainTableViewCell cells.
    return {QZSettingMainTableViewCell::plainRows(),
            1.0,
            5,
            6,
            false,
            [] { return std::make_shared<QZSettingMainModel>(); },
            [](const std::string& id) {
                return std::make_shared<QZSettingMainTableViewCell>(ui::TableViewCellStyle::Default, id);
            }};
}

// The first character (code point) of a name, as UTF-8.
std::string firstCharacter(const std::string& name) {
    if (name.empty()) return {};
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(name[0]);
    // Byte count from the UTF-8 lead byte: 0xF0 and up is 4, 0xE0 and up is 3, 0xC0 and up is 2,
    // anything lower (ASCII or a stray continuation byte) is 1. Example: "Émile" starts with 0xC3,
    // giving the 2-byte "É".
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    // A name cut shorter than its lead byte promises returns only the bytes it has.
    return name.substr(0, std::min(length, name.size()));
}

}  // namespace

void QZMainSettingViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZMainSettingViewController>("QZMainSettingViewController",
                                                                          "QZViewController");
}

// The default screen uses the plain variant.
QZMainSettingViewController::QZMainSettingViewController() : QZMainSettingViewController(plainVariant()) {}

QZMainSettingViewController::QZMainSettingViewController(QZMainSettingVariant variant) : variant_(std::move(variant)) {}

// ---- life cycle

void QZMainSettingViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    // Design values are pixels on a 1334-pixel-high screen; heights are value / 1334 × real
    // height. Example: on a 667-point screen a default row is 88 / 1334 × 667 = 44 points.
    screenHeightPX_ = 1334;
    headerHeightPX_ = 20;
    heightPersonalSettingCellPX_ = 199;
    heightDefaultCellPX_ = 88;
    x_offset_ = 0;
    y_offset_ = 0;
}

void QZMainSettingViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    // The table is rebuilt on each appearance so it picks up the current screen bounds and
    // strings; the old one is removed first so two never stack.
    if (tableViewSetting_) {
        tableViewSetting_->removeFromSuperview();
        tableViewSetting_.reset();
    }
    screenFrame_ = ui::Screen::main().bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screenFrame_.width(), screenFrame_.height()},
                                                 ui::TableViewStyle::Plain);
    // This controller is both delegate and data source, so it must already be held by a shared
    // pointer.
    table->setDelegate(sharedAs<QZMainSettingViewController>());
    table->setDataSource(sharedAs<QZMainSettingViewController>());
    view()->addSubview(table);
    tableViewSetting_ = table;
    table->setScrollEnabled(false);
    table->setBackgroundColor(kBackground);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    setTitleLookup(QZLocalizedLookup("QZSettingMainViewController_view_title"));
    // The back button holds the screen weakly, so the button alone does not keep it alive.
    std::weak_ptr<QZMainSettingViewController> weak = sharedAs<QZMainSettingViewController>();
    temporaryBarButtonItem_ =
        std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->backToLastViewcontroller();
        });
    temporaryBarButtonItem_->setTitleLookup(QZLocalizedLookup("QZSetLanguageSwitchViewController_back"));
    navigationItem()->setBackBarButtonItem(temporaryBarButtonItem_);
    table->reloadData();
}

// ---- the settings tree

const foundation::Value::Array& QZMainSettingViewController::settingInfoArr() {
    // Cached after the first call even when reading fails: the empty array is kept, a missing tree
    // is not retried, and the list shows no sections.
    if (settingInfoArr_) return *settingInfoArr_;
    settingInfoArr_.emplace();
    const auto path = QZBundle::pathForPortalResource(kTreeResource, "");
    const auto bytes = path ? foundation::files::readFile(*path) : std::nullopt;
    const auto tree = bytes ? foundation::Value::fromPlist(*bytes) : std::nullopt;
    if (tree && tree->isArray()) {
        *settingInfoArr_ = *tree->asArray();
    } else {
        // "missing" when no path was found; "unreadable" when the file could not be read or
        // parsed, or its root is not an array.
        QZLOGF("logInfo:%s: no settings tree", path ? "unreadable" : "missing");
    }
    return *settingInfoArr_;
}

// ---- table geometry

long QZMainSettingViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(settingInfoArr().size());
}

long QZMainSettingViewController::numberOfRowsInSection(ui::TableView&, long section) {
    const auto& tree = settingInfoArr();
    // An out-of-range section, or one that is not an array, has no rows.
    if (section < 0 || section >= static_cast<long>(tree.size())) return 0;
    const auto* rows = tree[static_cast<std::size_t>(section)].asArray();
    return rows ? static_cast<long>(rows->size()) : 0;
}

std::optional<double> QZMainSettingViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    const double h = screenFrame_.height();
    // On the two notched sizes, section 0 scales the height less 134 points. Example: 812 high
    // gives 199 / 1334 × 678 ≈ 101 points.
    if (indexPath.section == 0)
        return heightPersonalSettingCellPX_ / screenHeightPX_ * (notchedScreen(screenFrame_.size) ? h - 134 : h);
    return heightDefaultCellPX_ / screenHeightPX_ * h;
}

std::optional<double> QZMainSettingViewController::heightForHeaderInSection(ui::TableView&, long section) {
    double height = headerHeightPX_ / screenHeightPX_ * screenFrame_.height();
    // Other headers are 20 / 1334 × height (10 points on a 667-point screen). Section 0 gets that
    // plus the variant's extra, or 0 without an extra.
    if (section == 0) height = variant_.firstHeaderExtra ? height + *variant_.firstHeaderExtra : 0;
    // viewForHeaderInSection reads this, so a header view takes the height this method computed
    // last.
    headerHeight_ = height;
    return height;
}

std::shared_ptr<ui::View> QZMainSettingViewController::viewForHeaderInSection(ui::TableView&, long) {
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, ui::Screen::main().bounds().width(), headerHeight_});
    header->setBackgroundColor(kBackground);
    return header;
}

// The footer view below is 2% of the screen high but gets only this near-zero height.
std::optional<double> QZMainSettingViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }

std::shared_ptr<ui::View> QZMainSettingViewController::viewForFooterInSection(ui::TableView&, long) {
    auto footer = std::make_shared<ui::View>(ui::Rect{x_offset_, y_offset_, screenFrame_.width(), 0.02 * screenFrame_.height()});
    footer->setBackgroundColor(ui::Color::lightGray());
    return footer;
}

void QZMainSettingViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    // Rows 2 to 4 of every section get a 50-point left separator inset; all other rows run full
    // width.
    const bool indented = indexPath.row >= 2 && indexPath.row <= 4;
    cell.setSeparatorInset(indented ? ui::EdgeInsets{0, 50, 0, 0} : ui::EdgeInsets{0, 0, 0, 0});
}

// ---- cells

std::shared_ptr<ui::TableViewCell> QZMainSettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    return settingCellWithTableView(table, indexPath);
}

std::shared_ptr<QZSettingMainModel> QZMainSettingViewController::modelForRow(const ui::IndexPath& indexPath) {
    // A new model on every call; nothing is cached per row.
    auto model = variant_.makeModel();
    const auto& tree = settingInfoArr();
    foundation::Value row;
    // An index outside the tree leaves `row` an empty Value, which the mapper still receives.
    if (indexPath.section >= 0 && indexPath.section < static_cast<long>(tree.size())) {
        if (const auto* rows = tree[static_cast<std::size_t>(indexPath.section)].asArray();
            rows && indexPath.row >= 0 && indexPath.row < static_cast<long>(rows->size()))
            row = (*rows)[static_cast<std::size_t>(indexPath.row)];
    }
    std::string error;
    // A row the mapper refuses leaves the model empty.
    const bool ok = model->initWithDictionary(row, &error);
    const auto name = QZLocalPersistenceUtil::sharedInstance().userRealName();
    model->userRealName = name;
    // The initial is set only for a non-empty name; otherwise the model keeps its own value.
    if (name && !name->empty()) model->imageTextLabel = firstCharacter(*name);
    // The model is returned even when mapping failed, after the error is logged.
    if (!ok) QZLOGF("logInfo:%s", error.c_str());
    return model;
}

std::shared_ptr<QZSettingMainTableViewCell> QZMainSettingViewController::settingCellWithTableView(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // settingMainModel_ holds only the model of the cell built last.
    settingMainModel_ = modelForRow(indexPath);
    auto cell = std::dynamic_pointer_cast<QZSettingMainTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
    // One reuse identifier serves every section, so a dequeued cell configured for another section
    // is dropped and a new one is made.
    if (cell && cell->configuredSection() && *cell->configuredSection() != indexPath.section) cell.reset();
    if (!cell) cell = variant_.makeCell(kReuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    const double w = screenFrame_.width(), h = screenFrame_.height();
    // A section the rows table does not know gets a zero frame, no identifier and no accessory.
    const auto* section = variant_.rows.section(indexPath.section);
    ui::Rect frame;
    if (section) {
        cell->setAccessibilityIdentifier(section->rowId);
        switch (section->kind) {
            // The header frame always scales the height less 134 points, whatever the screen size.
            case QZSettingMainRowKind::Header: frame = {0, 0, w, heightPersonalSettingCellPX_ / screenHeightPX_ * (h - 134)}; break;
            case QZSettingMainRowKind::Navigation:
                frame = {0, 0, w, heightDefaultCellPX_ / screenHeightPX_ * h};
                cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
                break;
            case QZSettingMainRowKind::Edition: {
                frame = {0, 0, w, heightDefaultCellPX_ / screenHeightPX_ * h};
                std::weak_ptr<QZMainSettingViewController> weak = sharedAs<QZMainSettingViewController>();
                // The version cell's block holds the controller weakly and starts the update
                // check.
                cell->setBlockCell([weak] {
                    if (auto self = weak.lock()) self->checkUpdatePostRequest();
                });
                break;
            }
            case QZSettingMainRowKind::LogOut: frame = {0, 0, w, heightDefaultCellPX_ / screenHeightPX_ * h}; break;
        }
    }
    // The cell is configured from the model just built for this index.
    cell->cellConfig(frame, *settingMainModel_, indexPath);
    return cell;
}

void QZMainSettingViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto* section = variant_.rows.section(indexPath.section);
    if (!section) return;
    // A navigation row without a screen name does nothing. Header and version taps do nothing
    // here; the version row acts through its cell block.
    if (section->kind == QZSettingMainRowKind::Navigation && section->screenName)
        (void)qzscreen::pushScreenNamed(*this, section->screenName, kLogPrefix);
    else if (section->kind == QZSettingMainRowKind::LogOut)
        popAlertViewControllerLogOut();
}

// ---- the version check

void QZMainSettingViewController::checkUpdatePostRequest() {
    // The style is set before the request starts, so the callbacks route its reply to the update
    // branch.
    requestStyle_ = variant_.checkUpdateStyle;
    auto request = QZRequest::requestWithName("checkUpadateRequest");
    // Without a request only a log line remains; no overlay is shown.
    if (!request) {
        QZLOG("logInfo:exception------no request checkUpadateRequest");
        return;
    }
    request->setHttpBody(foundation::Value::Dictionary{});
    request->setDelegate(sharedAs<QZMainSettingViewController>(), &QZMainSettingViewController::requestSuccessMS,
                         &QZMainSettingViewController::requestFailedMS);
    request->start();
    (void)qzoverlay::showOverlay(*this);
}

void QZMainSettingViewController::requestSuccessMS(QZRequest& request) {
    // Only the update-check style processes the reply; the log-out style just hides the overlay.
    if (requestStyle_ == variant_.checkUpdateStyle) {
        qzoverlay::hideOverlays(*this);
        processDataResponseOfCheckUpdate(request);
    } else if (requestStyle_ == variant_.logOutStyle) {
        qzoverlay::hideOverlays(*this);
    }
}

void QZMainSettingViewController::requestFailedMS(QZRequest& request) {
    // The body is redacted before logging; "(null)" stands in when the request has no error.
    QZLOGF("%s %s", QZLoginMethond::redactedForLog(foundation::Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
    if (requestStyle_ == variant_.checkUpdateStyle) {
        qzoverlay::hideOverlays(*this);
        popAlertNetWorkErrorOrRequestFailed();
    } else if (requestStyle_ == variant_.logOutStyle) {
        qzoverlay::hideOverlays(*this);
    }
}

void QZMainSettingViewController::processDataResponseOfCheckUpdate(QZRequest& request) {
    // The shared update check gets hooks built from this controller.
    QZClientUpdateCheck::processDataResponseOfCheckUpdate(request.result(),
                                                          QZClientUpdateCheck::hooksOf(sharedAs<QZMainSettingViewController>()));
}

void QZMainSettingViewController::processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model) {
    QZClientUpdateCheck::processDataResponseFromCheckUpdate(model,
                                                            QZClientUpdateCheck::hooksOf(sharedAs<QZMainSettingViewController>()));
}

void QZMainSettingViewController::popAlertViewController(const foundation::Value::Dictionary& notice) {
    QZClientUpdateCheck::popAlertViewController(sharedAs<QZMainSettingViewController>(), notice);
}

void QZMainSettingViewController::popAlertCheckUpdateWithNothingOrGetError() {
    QZClientUpdateCheck::popAlertCheckUpdateWithNothingOrGetError(*this);
}

void QZMainSettingViewController::popAlertNetWorkErrorOrRequestFailed() {
    QZClientUpdateCheck::popAlertNetWorkErrorOrRequestFailed(*this);
}

// ---- log out

void QZMainSettingViewController::popAlertViewControllerLogOut() {
    std::weak_ptr<QZMainSettingViewController> weak = sharedAs<QZMainSettingViewController>();
    QZLogOutConfirmation::popAlertViewControllerLogOut(*this, [weak] {
        if (auto self = weak.lock()) self->logOutClearInfo();
    });
}

void QZMainSettingViewController::logOutClearInfo() {
    // Signed-in state is always cleared; the lock passcode only when the variant asks for it.
    QZLogout::clearSignedInState();
    if (variant_.clearsLockPasscode) QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
}

// ---- operations no row starts

void QZMainSettingViewController::logOutRequest() {
    // Sets the log-out style so the shared callbacks take the log-out branch; no row of this list
    // calls it.
    requestStyle_ = variant_.logOutStyle;
    (void)qzlogoff::logOutRequest(sharedAs<QZMainSettingViewController>(), &QZMainSettingViewController::requestSuccessMS,
                                  &QZMainSettingViewController::requestFailedMS);
}

// The push log-off has its own callbacks, which only log.
void QZMainSettingViewController::requestPushLogOff() {
    (void)qzlogoff::requestPushLogOff(sharedAs<QZMainSettingViewController>(),
                                      &QZMainSettingViewController::requestSuccessMSPushLogOff,
                                      &QZMainSettingViewController::requestFailedMSPushLogOff);
}

void QZMainSettingViewController::requestSuccessMSPushLogOff(QZRequest& request) {
    qzlogoff::logPushLogOffReply(request);
}

void QZMainSettingViewController::requestFailedMSPushLogOff(QZRequest& request) {
    qzlogoff::logPushLogOffFailure(request);
}

void QZMainSettingViewController::popAlert(const std::optional<std::string>& title, const std::optional<std::string>&,
                                           const std::optional<std::string>& message, const std::optional<std::string>&) {
    // Only title and message are shown, each looked up as a localisation key; the other two
    // arguments are ignored.
    UIUtils::dialogWithTitle(QZLocalizedString(title.value_or("")), QZLocalizedString(message.value_or("")));
}

void QZMainSettingViewController::backToLastViewcontroller() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The left bar item goes back like the back button.
void QZMainSettingViewController::leftBarItemClicked(ui::Object&) { backToLastViewcontroller(); }
