#pragma once

// The plist-driven settings list: its rows come from the settings tree
// "QZSettingMain.plist" of the bundle (sections of row dictionaries, read
// once per screen object; a missing or unreadable file, or a root that is no
// array, gives no sections; a section that is no array has no rows). What a
// row shows and does follows from its section alone: the user's header, the
// rows that open the account and safety, language, app-download and support
// screens by class name, the version row with its check-update button, and
// log out. The table, the title and the back item are built again on every
// appearance; the list never scrolls.
//
// The version check and log out are the settings lists' shared ones
// (utility/clientUpdate/QZClientUpdateCheck, utility/logOut/QZLogOutConfirmation).
// requestStyle holds the request waited for (check 5, log out 6); a late
// reply to another only hides the overlays.
//
// QZMainSettingVeyViewController, the alternative screen set's twin, differs
// only by data: an about row (section 5), no header above section 0, request
// styles 6 and 7, its own cell and model classes, and log out also clears the
// managed applications' lock passcode.
//
// Rows carry accessibility ids: headerRow, accountRow, languageRow,
// downloadRow, supportRow, aboutRow, versionRow (its button
// checkUpdateButton), logOutRow. Main thread only; blocks and alert actions
// hold the screen weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controllers/base/QZViewController.h"
#include "controllers/setting/settingMainVC/QZSettingMainTableViewCell.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

class QZRequest;
class QZModelCheckUpdate;
class QZSettingMainModel;
namespace ui {
class BarButtonItem;
}

// What sets the twins apart.
struct QZMainSettingVariant {
    const QZSettingMainRows& rows;
    // Height of section 0's header over the others' (plain 1; Vey: none at all).
    std::optional<double> firstHeaderExtra;
    int checkUpdateStyle;
    int logOutStyle;
    bool clearsLockPasscode;
    std::function<std::shared_ptr<QZSettingMainModel>()> makeModel;
    std::function<std::shared_ptr<QZSettingMainTableViewCell>(const std::string& reuseIdentifier)> makeCell;
};

class QZMainSettingViewController : public QZViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "cellSetting";
    static constexpr const char* kTreeResource = "QZSettingMain.plist";

    static void registerClass();
    QZMainSettingViewController();

    std::shared_ptr<ui::TableView> tableViewSetting() const { return tableViewSetting_; }
    ui::Rect screenFrame() const { return screenFrame_; }
    // The settings tree, read on first use.
    const foundation::Value::Array& settingInfoArr();
    std::shared_ptr<QZSettingMainModel> settingMainModel() const { return settingMainModel_; }
    int requestStyle() const { return requestStyle_; }
    std::shared_ptr<ui::BarButtonItem> temporaryBarButtonItem() const { return temporaryBarButtonItem_; }
    double headerHeight() const { return headerHeight_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView& table) override;
    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    // The row's model, filled from the tree and the signed-in user, then the
    // cell configured for it. A cell that the table hands back for another
    // section is not used: the row gets a new one.
    std::shared_ptr<QZSettingMainTableViewCell> settingCellWithTableView(ui::TableView& table,
                                                                         const ui::IndexPath& indexPath);

    // The version check: the request with an empty body, an overlay over the list.
    void checkUpdatePostRequest();
    void requestSuccessMS(QZRequest& request);
    void requestFailedMS(QZRequest& request);
    void processDataResponseOfCheckUpdate(QZRequest& request);
    void processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model);
    void popAlertViewController(const foundation::Value::Dictionary& notice);
    void popAlertCheckUpdateWithNothingOrGetError();
    void popAlertNetWorkErrorOrRequestFailed();

    // Log out: the confirmation, and the local part of it.
    void popAlertViewControllerLogOut();
    void logOutClearInfo();

    // Not started by the list's own rows: the logout request (it only hides
    // the overlays when answered), the push server's log-off, and a dialog of
    // two keys' texts (a missing key counts as the empty text).
    void logOutRequest();
    void requestPushLogOff();
    void requestSuccessMSPushLogOff(QZRequest& request);
    void requestFailedMSPushLogOff(QZRequest& request);
    void popAlert(const std::optional<std::string>& title, const std::optional<std::string>& titleComment,
                  const std::optional<std::string>& message, const std::optional<std::string>& withComment);

    void backToLastViewcontroller();
    void leftBarItemClicked(ui::Object& sender);

protected:
    explicit QZMainSettingViewController(QZMainSettingVariant variant);

private:
    std::shared_ptr<QZSettingMainModel> modelForRow(const ui::IndexPath& indexPath);

    QZMainSettingVariant variant_;
    std::shared_ptr<ui::TableView> tableViewSetting_;
    ui::Rect screenFrame_;
    std::optional<foundation::Value::Array> settingInfoArr_;
    std::shared_ptr<QZSettingMainModel> settingMainModel_;
    int requestStyle_ = 0;
    std::shared_ptr<ui::BarButtonItem> temporaryBarButtonItem_;
    double screenHeightPX_ = 0, headerHeightPX_ = 0, heightPersonalSettingCellPX_ = 0, heightDefaultCellPX_ = 0;
    double x_offset_ = 0, y_offset_ = 0, headerHeight_ = 0;
};
