#pragma once

// What the two main settings lists (the live one and the alternative one)
// share: one grouped table of five sections (the profile header; the
// security rows: login password, gesture lock, Touch ID or Face ID where the
// device has it, lock time and, on the live list, the update reminder;
// language and wallpaper; share QR code, feedback, version and about; log
// out), the rows' looks and the screens they open by class name (a screen
// not registered yet only logs), the biometric switch, the answers of the
// lock-time list and the wallpaper chooser, the version check with the
// portal's update notice, and the log-out. Each list gives its differences:
// its security rows, icon suffix, version text, table colour and footer,
// and overrides the heights, header views and title it draws otherwise.
//
// The login-password row shows only while passwordPermission is 0. Every
// row shows what the settings store holds when the table draws it.
//
// Rows carry accessibility ids: loginPasswordRow, gestureLockRow, touchIDRow
// (its switch touchIDSwitch), appLockTimeRow, updateRemindRow, languageRow,
// wallpaperRow, qrCodeRow, feedbackRow, versionRow, aboutRow, logOutRow.
//
// Main thread only; alert answers and prompt answers hold the screen weakly.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/wallpaper/QZWallpaperViewControllerDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/TableView.h"

class QZModelCheckUpdate;
class QZRequest;
namespace ui {
class Control;
}

class QZSettingsListViewController : public QZViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QZAppLockViewControllerDelegate,
                                     public QZWallpaperViewControllerDelegate {
public:
    // Codes of the security rows, in list order.
    enum SecurityRow : int { LoginPassword = 0, GestureCode = 1, Biometric = 2, LockTime = 3, UpdateRemind = 4 };
    // requestStyle of the version check and of the server log-out request.
    static constexpr int kRequestCheckUpdate = 3;
    static constexpr int kRequestLogOut = 4;

    // What a list gives of itself.
    struct Look {
        std::vector<int> securityRows;  // every code the list can show, in order
        std::string iconSuffix;         // appended to every row icon's name
        std::string versionSuffix;      // after "<current version> V<version>"
        ui::Color tableBackground;
        double tableFooterHeight = 0;   // 0: no footer view
    };

    std::shared_ptr<ui::TableView> tableViewSetting();
    // The security rows as the last row count built them.
    const std::vector<int>& secArray() const { return secArray_; }
    int passwordPermission() const { return passwordPermission_; }
    int requestStyle() const { return requestStyle_; }
    void setRequestStyle(int style) { requestStyle_ = style; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView& table) override;
    // Section 1 builds the security rows again on every call.
    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The biometric switch changed.
    void switchValueChanged(ui::Control& sender);
    void tapGestureAboutAction();
    std::string lockTimeFormSetting() const;
    // Answers of the screens this list opens.
    // After a chosen lock time: section 1 redrawn, the time handed to the lock and the framework.
    void didChangeAppLockTime(long row) override;
    // After a confirmed wallpaper: section 2 redrawn, "QZWallPaperChangedNotification" posted.
    void didChangeWallpaper() override;
    void didChangeAvatar();

    // The version row's check with the server: requestStyle 3, the request
    // "checkUpadateRequest" with an empty body, a busy overlay over the list.
    // The reply and the failure act only while requestStyle is 3; with style
    // 4 (the server log-out request) they only hide the overlays.
    void checkUpdatePostRequest();
    void requestSuccessMS(QZRequest& request);
    void requestFailedMS(QZRequest& request);
    // Code 72: up to date. Code 10: the update description, then its dialog.
    // Another code: the refusal with the code. A reply that reads as no
    // check reply (no "code", or an "app" without "updateTime" and
    // "forceUpgrade") is a failure.
    void processDataResponseOfCheckUpdate(QZRequest& request);
    void processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model);
    // The portal's update dialog (utility/clientUpdate); an install link that
    // cannot be opened gives the failure dialog.
    void popAlertViewController(const foundation::Value::Dictionary& notice);
    // "Up to date", as the list shows it.
    virtual void popAlertCheckUpdateWithNothingOrGetError() = 0;
    // The check failed.
    void popAlertNetWorkErrorOrRequestFailed();

    // Log out: the confirmation, and the clearing of the signed-in state.
    // Confirming sends the logout request (signed with the ending session),
    // clears the state and posts "logOut"; cancelling changes nothing.
    void popAlertViewControllerLogOut();
    void logOutClearInfo();

protected:
    explicit QZSettingsListViewController(Look look) : look_(std::move(look)) {}

    // The list's title on the navigation bar.
    virtual void installTitle() = 0;
    // Adds the table (and what lies behind it) to the view and lays them out.
    virtual void addContentViews();
    // The profile header row of section 0.
    virtual std::shared_ptr<ui::TableViewCell> headerCell(ui::TableView& table) = 0;
    // The update-reminder row was tapped.
    virtual void updateRemaindInterval() {}
    void setPasswordPermission(int permission) { passwordPermission_ = permission; }
    void reloadSection(long section);

private:
    void logNavigationStack(const char* label);
    std::shared_ptr<ui::TableViewCell> securityCell(ui::TableView& table, int code);

    Look look_;
    std::shared_ptr<ui::TableView> tableViewSetting_;
    std::vector<int> secArray_;
    int passwordPermission_ = 1;
    bool previousGestureOpenStatus_ = false;
    int requestStyle_ = 0;
};
