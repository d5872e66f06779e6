/*
 * Configures the shared settings list for the live screen set: a localised title, a hidden header
 * row of zero height, 50-point rows and small gaps between sections. Choosing the update-reminder
 * entry pushes the interval chooser with this screen as its delegate, and its answer reloads
 * section 1. The version check's up-to-date case shows the application's own alert view.
 */
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"

#include "controllers/setting/settingMainVC/QZSettingHeaderViewCell.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/alert/QZAlertView.h"

QZMainSettingsViewController::QZMainSettingsViewController()
    : QZSettingsListViewController(Look{{LoginPassword, GestureCode, Biometric, LockTime, UpdateRemind},
                                        "",
                                        "_vrn2.3.2",
                                        ui::Color::rgb(245, 245, 245),
                                        40}) {}

void QZMainSettingsViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZMainSettingsViewController>("QZMainSettingsViewController",
                                                                           "QZViewController");
}

void QZMainSettingsViewController::installTitle() {
    setTitleLookup(QZLocalizedLookup("QZMainSettingsViewController_title"));
}

std::shared_ptr<ui::TableViewCell> QZMainSettingsViewController::headerCell(ui::TableView& table) {
    auto header = QZSettingHeaderViewCell::cellWithTableView(table);
    header->setLineType(4);
    // With its content view hidden and a row height of 0, this cell never shows.
    header->contentView()->setHidden(true);
    header->setLineType(0);
    return header;
}

std::optional<double> QZMainSettingsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath& indexPath) {
    // Section 0 holds only the header row, which its zero height hides.
    return indexPath.section == 0 ? 0.0 : 50.0;
}

std::optional<double> QZMainSettingsViewController::heightForHeaderInSection(ui::TableView&, long section) {
    switch (section) {
        case 0:
        // Sections 0 and 1 sit almost flush, section 4 is set apart by 20 points, and the rest by
        // 10.
        case 1: return 0.05;
        case 4: return 20.0;
        default: return 10.0;
    }
}

std::shared_ptr<ui::View> QZMainSettingsViewController::viewForHeaderInSection(ui::TableView&, long) {
    // An empty view, so each header gap shows only the list's own background.
    return std::make_shared<ui::View>();
}

void QZMainSettingsViewController::updateRemaindInterval() {
    auto chooser = std::make_shared<QZUpdateIntervalViewController>();
    // The delegate is set before the push, so the chooser can report a change back.
    chooser->setDelegate(sharedAs<QZMainSettingsViewController>());
    if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

void QZMainSettingsViewController::updateIntervalVcDidChangeUpdateRemind(QZUpdateIntervalViewController&) {
    // Only section 1 is reloaded after the chooser reports a change.
    reloadSection(1);
}

void QZMainSettingsViewController::popAlertCheckUpdateWithNothingOrGetError() {
    // An alert with no title and only the got-it button.
    auto alert = QZAlertView::alertViewWithTitle(
        "", QZLocalizedString("QZSettingMainViewController_popAlert_checkEdition_equal"), {});
    alert->setOtherButtonTitle(QZLocalizedString("QZSettingMainViewController_popAlert_got_it"));
    alert->show();
}
