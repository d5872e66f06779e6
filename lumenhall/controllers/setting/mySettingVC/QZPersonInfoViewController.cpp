/*
 * Shows the profile rows and holds the photo upload. viewDidLoad fills infoArray_ with the
 * localised titles of kTitleKeys, and their count is the row count; cellForRowAtIndexPath picks
 * one of three cell kinds by row and reads the shown value from the settings store on every call,
 * so a reload shows current data. A tap on the phone row pushes the bind-phone screen. The photo
 * path runs changeProfilePhoto, the picker callback, uploadProfilePhoto, then
 * requestSucceedMethond or requestFail; profilePhoto_ holds the picked image until the reply
 * decides whether it is kept or reset to the stored photo.
 */
#include "controllers/setting/mySettingVC/QZPersonInfoViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/setting/mySettingVC/QZPersonalInfoCells.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/NavigationController.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;

namespace {

// The order here is the row order: index 3 must stay the phone title to match kPhoneRow, and the
// row numbers in storedValue must match the rest.
const char* const kTitleKeys[] = {
    "QZPersonInfoViewController_head_portrait", "QZPersonInfoViewController_names",
    "QZPersonInfoViewController_username",      "QZPersonInfoViewController_phoneNumber",
    "QZPersonInfoViewController_mail",          "QZPersonInfoViewController_unit",
    "QZPersonInfoViewController_position",      "QZPersonInfoViewController_worknumber",
};
constexpr long kPhoneRow = 3;

// Shorthand for the shared settings store read by every row.
QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// The stored value shown in an info row (1, 2, 4 to 7); empty when none.
std::string storedValue(long row) {
    // Rows 0 and 3 fall to the default because their cells do not show this value. An absent
    // stored value becomes empty text, e.g. no e-mail stored leaves row 4's value blank.
    switch (row) {
        case 1: return store().userRealName().value_or("");
        case 2: return store().clientUserName().value_or("");
        case 4: return store().email().value_or("");
        case 5: return store().department().value_or("");
        case 6: return store().job().value_or("");
        case 7: return store().userCompanyNumber().value_or("");
        default: return "";
    }
}

template <class Cell>
std::shared_ptr<Cell> dequeueOrCreate(ui::TableView& table) {
    // A reused cell keeps the selection style it got when it was made; only a new cell has it set
    // here.
    if (auto reused = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(Cell::kReuseIdentifier))) return reused;
    auto cell = Cell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

}  // namespace

void QZPersonInfoViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZPersonInfoViewController>("QZPersonInfoViewController", "QZViewController");
    registry.property("QZPersonInfoViewController", "delegate", &QZPersonInfoViewController::setDelegate,
                      &QZPersonInfoViewController::delegate);
}

std::shared_ptr<ui::TableView> QZPersonInfoViewController::mainTableView() {
    // Made lazily on first call and kept; the zero frame is fine because qz_addConstraints sizes
    // it.
    if (!mainTableView_) {
        mainTableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
        mainTableView_->setAccessibilityIdentifier("mainTableView");
        auto self = sharedAs<QZPersonInfoViewController>();
        mainTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        mainTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        // Table separators are off because every cell draws its own line.
        mainTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        mainTableView_->setBackgroundColor(ui::Color::rgb(245, 245, 245));
        mainTableView_->setTableFooterView(std::make_shared<ui::View>());
    }
    return mainTableView_;
}

void QZPersonInfoViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZPersonInfoViewController_personal_info"));
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    // Cleared before the refill so a second viewDidLoad does not double the rows.
    infoArray_.clear();
    for (const char* key : kTitleKeys) infoArray_.push_back(QZLocalizedString(key));
    // Added to the view before the constraints are made, since pinning needs both views in one
    // hierarchy.
    view()->addSubview(mainTableView());
    qz_addConstraints();
}

void QZPersonInfoViewController::qz_addConstraints() { qzscreen::pinToSafeArea(mainTableView(), view()); }

long QZPersonInfoViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(infoArray_.size());
}

std::shared_ptr<ui::TableViewCell> QZPersonInfoViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath) {
    const long row = indexPath.row;
    // A row outside infoArray_ gets an empty title instead of an out-of-range read.
    const std::string title = row >= 0 && row < static_cast<long>(infoArray_.size()) ? infoArray_[row] : "";
    if (row == 0) {
        auto cell = dequeueOrCreate<QZPersonalInfoAvatarCell>(table);
        cell->setAccessibilityIdentifier("avatarRow");
        cell->firstLabelText(title);
        // The avatar shown is whatever QZImageTool::avatar() answers at draw time.
        cell->imageLoad(QZImageTool::avatar());
        return cell;
    }
    if (row == kPhoneRow) {
        auto cell = dequeueOrCreate<QZPersonalInfoTextFieldCell>(table);
        cell->setAccessibilityIdentifier("phoneRow");
        cell->firstLabelText(title);
        cell->secTextFieldText(store().userPhoneNumber().value_or(""));
        // The field takes no touches, so a tap on the row reaches didSelectRowAtIndexPath instead
        // of starting an edit.
        cell->secTextFieldIsEnable(false);
        return cell;
    }
    auto cell = dequeueOrCreate<QZPersonalInfoCell>(table);
    cell->setAccessibilityIdentifier("infoRow" + std::to_string(row));
    cell->firstLabelText(title);
    cell->secLabelText(storedValue(row));
    return cell;
}

std::optional<double> QZPersonInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row is 44 high.
    return 44.0;
}

std::optional<double> QZPersonInfoViewController::heightForHeaderInSection(ui::TableView&, long) { return 15.0; }

// The footer height is 0.1, small but not zero.
std::optional<double> QZPersonInfoViewController::heightForFooterInSection(ui::TableView&, long) { return 0.1; }

void QZPersonInfoViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Only the phone row reacts to a tap.
    if (indexPath.row != kPhoneRow) return;
    QZLOG("进入手机号绑定界面");
    auto binding = std::make_shared<QZBindPhoneViewController>();
    binding->setOnlyBack(true);
    binding->setIsRegisted(false);
    binding->setVerifyType(2);
    // Pushed with animation; without a navigation controller the new screen is simply dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(binding, true);
}

// ---- the photo change

void QZPersonInfoViewController::changeProfilePhoto() {
    auto picker = std::make_shared<sys::ImagePickerController>();
    picker->setSourceType(sys::ImagePickerController::SourceType::PhotoLibrary);
    // With editing on, the picker can answer an edited image as well as the original.
    picker->setAllowsEditing(true);  // one picture, cropped
    // This controller receives the pick or the cancel.
    picker->setDelegate(
        std::static_pointer_cast<sys::ImagePickerControllerDelegate>(sharedAs<QZPersonInfoViewController>()));
    presentViewController(picker, true);
}

void QZPersonInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                                                    const sys::ImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    // The edited image is preferred; the original is used when the edited entry is absent or null.
    auto found = info.find(sys::kImagePickerControllerEditedImage);
    if (found == info.end() || !found->second) found = info.find(sys::kImagePickerControllerOriginalImage);
    // With neither image the pick is ignored and profilePhoto_ is unchanged.
    if (found == info.end() || !found->second) return;
    // Stored before the upload so requestSucceedMethond can save the same picture.
    profilePhoto_ = found->second;
    uploadProfilePhoto(profilePhoto_);
}

void QZPersonInfoViewController::imagePickerControllerDidCancel(sys::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void QZPersonInfoViewController::uploadProfilePhoto(const std::shared_ptr<ui::Image>& photo) {
    if (!photo) return;
    // Compressed to JPEG at quality 0.5.
    auto jpeg = ui::jpegData(*photo, 0.5);
    // One file-name part, whatever the user's name holds.
    const auto fileName = QZImageTool::fileNamePart(store().userRealName().value_or(""), "_profilePhoto.png");
    auto request = QZRequest::requestWithName("requestUploadProfilePhoto");
    // With no request by that name the upload stops here, no overlay is shown, and profilePhoto_
    // keeps the picked picture.
    if (!request) {
        QZLOG("logInfo:no request requestUploadProfilePhoto");
        return;
    }
    // The body has one entry, "file", which holds the bytes, the file name and the MIME type.
    request->setHttpBody({{"file", Value::dict({{"data", Value(std::move(jpeg))},
                                                {"fileName", Value(fileName)},
                                                {"mimeType", Value("application/png")}})}});
    request->setIsUploadPhoto(true);
    request->setDelegate(sharedAs<QZPersonInfoViewController>(), &QZPersonInfoViewController::requestSucceedMethond,
                         &QZPersonInfoViewController::requestFail);
    // The overlay is shown after the start; either callback hides it.
    request->start();
    (void)qzoverlay::showHUDText(QZLocalizedString("QZPersonInfoViewController_Portrait_Uploading"), true);
}

void QZPersonInfoViewController::requestSucceedMethond(QZRequest& request) {
    const auto& reply = request.result();
    // The reply is logged only in its redacted form.
    QZLOGF("logInfo:%s", QZLoginMethond::redactedForLog(reply).c_str());
    (void)qzoverlay::hideHUDanimated(true);
    // Success only when "code" is a number equal to 10; a string "10", or a missing code, takes
    // the failure branch.
    if (reply["code"].isNumber() && reply["code"].intValue() == 10) {
        ProgressHUD::displayHudError(QZLocalizedString("QZPersonInfoViewController_Portrait_Upload_Success"));
        const auto& portrait = reply["portraitId"];
        // A string or numeric portraitId is stored as a string; any other type leaves the stored
        // id as it was.
        if (portrait.isString() || portrait.isNumber()) store().setPortraitId(portrait.stringValue());
        QZImageTool::setProfilePhoto(profilePhoto_);
        // The table is reloaded so the rows are drawn again after the new photo is saved.
        if (mainTableView_) mainTableView_->reloadData();
        return;
    }
    ProgressHUD::displayHudError(QZLocalizedString("QZPersonInfoViewController_Portrait_Upload_Failed"));
    // The picked picture is dropped in favour of the photo QZImageTool already holds.
    profilePhoto_ = QZImageTool::profilePhoto();
}

void QZPersonInfoViewController::requestFail(QZRequest& request) {
    // The error's description is logged, or "(null)" when the request has no error.
    QZLOGF("logInfo:photo upload failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
    (void)qzoverlay::hideHUDanimated(true);
    ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_connect_error"));
    // As for a rejected reply, profilePhoto_ goes back to the stored photo.
    profilePhoto_ = QZImageTool::profilePhoto();
}
