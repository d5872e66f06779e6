#pragma once

// The settings list behind the home screen's Settings icon: one grouped
// table of five sections: the profile header (0 points high, never seen),
// the security rows (gesture lock, Touch ID or Face ID where the device has
// it, lock time, update reminder), language and wallpaper, share QR code,
// feedback, version and about, and log out. Rows open their screens by class
// name (a screen not registered yet only logs); the list is the delegate of
// the lock-time list, the update-reminder chooser and the wallpaper chooser
// and redraws its rows when they answer. Every row shows what the settings
// store holds when the table draws it.
//
// Rows carry accessibility ids: gestureLockRow, touchIDRow (its switch
// touchIDSwitch), appLockTimeRow, updateRemindRow, languageRow, wallpaperRow,
// qrCodeRow, feedbackRow, versionRow, aboutRow, logOutRow.
//
// Registered as "QZMainSettingsViewController". Main thread only; alert
// answers and prompt answers hold the screen weakly.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/settingMainVC/QZUpdateIntervalViewController.h"
#include "controllers/setting/wallpaper/QZWallpaperViewControllerDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

class QZModelCheckUpdate;
class QZRequest;
namespace ui {
class Control;
}

class QZMainSettingsViewController : public QZViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QZAppLockViewControllerDelegate,
                                     public QZUpdateIntervalViewControllerDelegate,
                                     public QZWallpaperViewControllerDelegate {
public:
    // Codes of the security rows, in list order.
    enum SecurityRow : int { LoginPassword = 0, GestureCode = 1, Biometric = 2, LockTime = 3, UpdateRemind = 4 };

    static void registerClass();

    std::shared_ptr<ui::TableView> tableViewSetting();
    // The security rows as the last row count built them.
    const std::vector<int>& secArray() const { return secArray_; }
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
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The biometric switch changed.
    void switchValueChanged(ui::Control& sender);
    // Pushes the update-reminder chooser with this screen as its delegate.
    void updateRemaindInterval();
    void tapGestureAboutAction();
    std::string lockTimeFormSetting() const;
    // Answers of the screens this list opens.
    void didChangeAppLockTime(long row) override;
    void updateIntervalVcDidChangeUpdateRemind(QZUpdateIntervalViewController& chooser) override;
    // After a confirmed wallpaper: section 2 redrawn, "QZWallPaperChangedNotification" posted.
    void didChangeWallpaper() override;
    void didChangeAvatar();

    // The version row's check with the server: requestStyle 3, the request
    // "checkUpadateRequest" with an empty body, a busy overlay over the list.
    // The reply and the failure act only while requestStyle is 3.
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
    // "Up to date", in the application's own queued alert.
    void popAlertCheckUpdateWithNothingOrGetError();
    // The check failed.
    void popAlertNetWorkErrorOrRequestFailed();

    // Log out: the confirmation, and the clearing of the signed-in state.
    // Confirming sends the logout request (signed with the ending session),
    // clears the state and posts "logOut"; cancelling changes nothing.
    void popAlertViewControllerLogOut();
    void logOutClearInfo();

private:
    void logNavigationStack(const char* label);
    void reloadSection(long section);
    std::shared_ptr<ui::TableViewCell> securityCell(ui::TableView& table, int code);

    std::shared_ptr<ui::TableView> tableViewSetting_;
    std::vector<int> secArray_;
    int passwordPermission_ = 0;
    bool previousGestureOpenStatus_ = false;
    int requestStyle_ = 0;
};
