#pragma once

// The settings list behind the home screen's Settings icon (the shared list,
// QZSettingsListViewController.h, as the live screen set shows it): titled
// "Settings", the security rows gesture lock, Touch ID or Face ID, lock time
// and update reminder (the password is never changed here), a profile
// header row 0 points high (never seen), rows 50 points high over the grey
// list with a 40-point footer. It is the delegate of the update-reminder
// chooser and redraws its row when it answers. "Up to date" shows in the
// application's own queued alert.
//
// Registered as "QZMainSettingsViewController". Main thread only.

#include <memory>

#include "controllers/setting/settingMainVC/QZSettingsListViewController.h"
#include "controllers/setting/settingMainVC/QZUpdateIntervalViewController.h"

class QZMainSettingsViewController : public QZSettingsListViewController,
                                     public QZUpdateIntervalViewControllerDelegate {
public:
    QZMainSettingsViewController();

    static void registerClass();

    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;

    // Pushes the update-reminder chooser with this screen as its delegate.
    void updateRemaindInterval() override;
    void updateIntervalVcDidChangeUpdateRemind(QZUpdateIntervalViewController& chooser) override;
    void popAlertCheckUpdateWithNothingOrGetError() override;

protected:
    void installTitle() override;
    std::shared_ptr<ui::TableViewCell> headerCell(ui::TableView& table) override;
};
