#pragma once

// The plain app center: the live list (QZAppCenterViewController2010) with
// four tabs (10000 all, 10001 mine, 10002 removed, 10003 updates), laid out
// by frames from the screen's size.
//
// What it does differently from the live list:
//   - every tab switch builds a new table (with its own pull-down and
//     pull-up controls), so each tab starts at the top;
//   - the removed and updates tabs put a 54-point notice strip (tag 20000)
//     over the content and move the table 57 points down while their list
//     has entries;
//   - the mine tab lists the installed and installing applications; a row
//     found not installed leaves it;
//   - every row of the removed tab shows off shelf, and a tap on it opens
//     nothing;
//   - the empty-list page lies in the table, the no-network page over the
//     whole screen;
//   - an update asked for by the opener ("updateModel") starts 3 seconds
//     after the updates tab shows;
//   - a URL scheme taken by another clicked application also clears the
//     policy of the application being installed.
// No screen of the program creates it; the object factory can, by its name.
// Main thread only.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "controllers/applist/controllers/QZAppCenterViewController2010.h"

class QZAPPCenterViewController : public QZAppCenterViewController2010 {
public:
    static constexpr long kTabRemoved = 10002, kTabUpdate = 10003;
    static constexpr long kStripTag = 20000;
    static constexpr double kStripHeight = 54, kStripShift = 57;
    static constexpr std::chrono::seconds kUpdateDelay{3};

    QZAPPCenterViewController();
    ~QZAPPCenterViewController() override;

    // Registers the class under "QZAPPCenterViewController" with its
    // properties "updateNum" (long) and "updateModel".
    static void registerClass();

    void viewWillAppear(bool animated) override;

    // ---- layout
    // The content view, the first table and the tab bar (83 high on a notched screen).
    void createTableView();
    // A new table in the content view; the tab bar 49 high.
    void createTableViewRefresh();
    // The table, the tab bar and the empty-list or no-network page laid out
    // again for the status bar's height.
    void callInFrameAdjust();
    // The list's height: the base height less the tab bar and an in-call bar's extra.
    static double listHeight();
    // 20 while the status bar is not 20 points high (an in-call bar), else 0.
    static double statusBarExtra();
    static bool isNotchedScreen();

    // ---- what differs from the live list
    void setupAppCenterViews() override;
    void setTheDateOfTabelView() override;
    void adjustTheTableViewInUnauthorizedView(bool show, long type) override;
    void createTheViewAtNoDateAndNoNetWithNetState(bool hasNet) override;
    void reloadTableView() override;
    void updateAppForHomeController() override;
    QZAppStateInputs stateInputs() const override;
    const QZAppInstallVariant& installVariant() const override { return QZAppInstallVariant::kPlainList; }

    // The notice strip while there is one (the screen's subview of tag 20000).
    std::shared_ptr<ui::View> noticeStrip();

    // ---- members no screen calls: the shared operations of the same names
    static Records& addDataFromAArr(const Records& a, Records& b);
    static Records& deleteNilFromArray(Records& records);
    static bool judgeTheModel(const QZModelAppCommonInfo& model, const Records& list);
    static void recordButtonClickedTime(const std::string& pkgName);
    static void writeClickedAppDataModelToServer(const QZModelAppCommonInfo& record);
    static std::optional<std::string> replaceURLCharacter(const std::string& link);

protected:
    void tabDidChange() override;
    void rowWillShow(long section, std::uint64_t state) override;
    bool ignoresRowTap(ui::TableView& table, const ui::IndexPath& indexPath, const Record& record) override;

private:
    void layTableView(const std::shared_ptr<ui::TableView>& table);
    void observeStatusBar();

    bool observesStatusBar_ = false;
};
