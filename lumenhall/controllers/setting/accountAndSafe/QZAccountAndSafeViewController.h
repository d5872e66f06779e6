#pragma once

// The account and safety list of the plist-driven settings lists: change
// password, gesture code and, on a device that can use Touch ID, the Touch ID
// switch. As it opens it asks the server whether a directory (AD/LDAP) keeps
// the account ("requestGetAdldapStatus", the busy overlay showing meanwhile);
// unless the answer is "not a directory account" (or cannot be read at all),
// the list shrinks to the gesture row alone, for good: a directory password
// is not changed here. A failed request shrinks it too, without a message.
//
// The Touch ID switch is the Touch ID page's (QZFingerprintUnlockSwitch).
// While its row is drawn and biometrics cannot be evaluated, both Touch ID
// flags (settings store and framework) are cleared.
//
// QZAccountAndSafeVeyViewController is the alternative screen set's twin: the
// same list, request and rows, with the differences of its Variant.
//
// Registered as "QZAccountAndSafeViewController" and
// "QZAccountAndSafeVeyViewController"; pushed with a plain init. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Control;
}

class QZGestureCodeTableViewCell;
class QZRequest;

class QZAccountAndSafeViewController : public QZViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    // What the two screen sets do differently.
    struct Variant {
        bool touchIDRowByDevice;      // the Touch ID row is listed on a device that can use Touch ID
        bool notchedWording;          // the Face ID keys ("_iphoneX") on a notched screen
        bool checksBiometricsOnDraw;  // drawing the switch row clears the flags when biometrics cannot be used
        bool announcesSwitchSuccess;  // a successful switch shows "turned on" / "turned off"
        const char* passwordScreen;   // row 0 of the full list
        const char* gestureScreen;    // the gesture row
        // Makes the switch row's cell (the row view comes with cellConfig).
        std::shared_ptr<QZGestureCodeTableViewCell> (*makeSwitchCell)(std::string reuseIdentifier);
    };
    static const Variant kPlain;

    static constexpr const char* kRowReuseIdentifier = "accountAndSafe";
    static constexpr const char* kSwitchReuseIdentifier = "identifier";

    QZAccountAndSafeViewController();
    explicit QZAccountAndSafeViewController(const Variant& variant);
    static void registerClass();

    const Variant& variant() const { return variant_; }
    std::shared_ptr<ui::TableView> tableViewAS() const { return tableViewAS_; }
    // The row titles in row order, built on the first read.
    const std::vector<std::string>& arrCell();
    void setArrCell(std::vector<std::string> titles);
    double cellHeightAS() const { return cellHeightAS_; }
    double headerHeight() const { return headerHeight_; }
    double footerHeight() const { return footerHeight_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Sends the directory status request with this screen as its delegate.
    void requestGetAdLdapStatus();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // The Touch ID switch's value-changed action.
    void fingerprintUnlockBtnClicked(ui::Control& sender);

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    std::string touchIDTitle() const;
    // Only the gesture row from now on.
    void reduceToGestureRow();
    std::shared_ptr<ui::TableViewCell> switchCell(ui::TableView& table);

    Variant variant_;
    std::shared_ptr<ui::TableView> tableViewAS_;
    std::optional<std::vector<std::string>> arrCell_;
    double cellHeightAS_ = 44;
    double headerHeight_ = 10;
    double footerHeight_ = 0.2;
};
