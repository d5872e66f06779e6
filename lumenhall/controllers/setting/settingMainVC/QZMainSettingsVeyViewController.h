#pragma once

// The main settings list of the alternative screen set (the shared list,
// QZSettingsListViewController.h, as that set shows it). Its differences:
// - the login-password row whenever the server allows a password change: it
//   observes the shared password permission and, while that is unknown,
//   asks the server; a change redraws the whole list;
// - no update-reminder row; every row icon's name ends in "208";
// - the title is the user's name (the login name when there is none) in
//   white bold 22 points; a name of one or two CJK ideographs is spread with
//   a kerning of 12 points, one of three with 2;
// - a backdrop 280 points high in the navigation-bar colour lies behind the
//   clear list, the profile header row (90 points, in that colour) shows;
// - the profile header never rests half hidden: a drag that would end
//   below 45 points of scrolling ends at 0, below 90 at 90; and after the
//   list appeared a short list gets bottom inset enough to scroll it away;
// - "up to date" is a system alert without title.
// It also has two requests that no row sends: the server log-out request
// (requestStyle 4, only hides overlays) and the push-server log-off.
//
// Registered as "QZMainSettingsVeyViewController"; only the object factory's
// plists name it. Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/settingMainVC/QZSettingsListViewController.h"

namespace ui {
class Label;
class ScrollView;
}  // namespace ui

class QZMainSettingsVeyViewController : public QZSettingsListViewController {
public:
    // Header height in points: the scrolling that hides the profile header.
    static constexpr double kHeaderRowHeight = 90;
    static constexpr double kBackdropHeight = 280;

    QZMainSettingsVeyViewController();

    static void registerClass();

    std::shared_ptr<ui::View> backForTable();

    void viewDidLoad() override;
    // Grows the bottom inset of a short list (see above).
    void viewDidAppear(bool animated) override;

    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    // Snaps the profile header open or closed (the list only).
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& targetContentOffset) override;

    // A new title label with the user's name.
    static std::shared_ptr<ui::Label> titleLabelView();
    // The password permission changed to `permission`: copied, and the list redrawn.
    void observeValueForKeyPath(int permission);
    // The table, the backdrop's top, left and right, and its height.
    void qz_addConstraints();

    // The server log-out request (requestStyle 4) and the push-server
    // log-off (qzlogoff, utility/logOut/QZLogOffRequests.h), whose callbacks only log.
    void logOutRequest();
    void requestPushLogOff();
    void requestSuccessMSPushLogOff(QZRequest& request);
    void requestFailedMSPushLogOff(QZRequest& request);
    // A dialog with the localised `title` and `message`; the comments are not used.
    void popAlert(const std::string& title, const std::string& titleComment, const std::string& message,
                  const std::string& withComment);

    void popAlertCheckUpdateWithNothingOrGetError() override;

protected:
    void installTitle() override;
    void addContentViews() override;
    std::shared_ptr<ui::TableViewCell> headerCell(ui::TableView& table) override;

private:
    std::shared_ptr<ui::View> backForTable_;
};
