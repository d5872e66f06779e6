/*
 * Gives the alternative screen set its own settings model class, row table and controller on top
 * of the plain settings list. veyRows builds its table once. The table keeps the plain table's
 * first row, puts five navigation rows after it, and moves the plain rows 5 and 6 to positions 6
 * and 7. The controller's constructor hands that table and two factories to the plain controller:
 * one factory makes the Vey model and the other makes Vey cells. Each cell then reads the same
 * shared table.
 */
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"

#include "model/reflection/ModelRegistry.h"
#include "platform/ui/ClassRegistry.h"

// The description is built on the first call, with QZSettingMainModel's as its parent and no extra
// properties, and the same object is returned from then on.
const ModelClass& QZSettingVeyMainModel::reflection() {
    static const ModelClass cls =
        ModelClass::make<QZSettingVeyMainModel>("QZSettingVeyMainModel", &QZSettingMainModel::reflection(), {});
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZSettingVeyMainModel);

const QZSettingMainRows& QZSettingMainVeyTableViewCell::veyRows() {
    // The immediately invoked lambda runs only once, so every cell and the controller share one
    // table object.
    static const QZSettingMainRows rows = [] {
        using Kind = QZSettingMainRowKind;
        // Indices 0, 5 and 6 are read unchecked, so the plain table must hold at least seven rows.
        const auto& plain = QZSettingMainTableViewCell::plainRows().sections;
        // The four factories make the Vey header, cell, edition and log-out views; these inherit
        // the plain constructors unchanged.
        QZSettingMainRows vey{
            {
                plain[0],
                {Kind::Navigation, "accountRow", "QZAccountAndSafeViewController_view_title",
                 "QZAccountAndSafeVeyViewController"},
                {Kind::Navigation, "languageRow", "QZSetLanguageSwitchViewController_title",
                 "QZSetLanguageSwitchVeyViewController"},
                {Kind::Navigation, "downloadRow", "QZSettingMainViewController_getQACode_navgation_title",
                 "QZGetQACodeVeyViewController"},
                {Kind::Navigation, "supportRow", "QZSettingMainViewController_support", "QZSupportVeyViewController"},
                {Kind::Navigation, "aboutRow", "QZMainSettingsViewController_about_us", "QZAboutVeyViewController"},
                plain[5],
                plain[6],
            },
            [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZsettingVeyHeaderView>(f, m); },
            [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZSettingVeyCellView>(f, m); },
            [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZEditionVeyCellView>(f, m); },
            [](const ui::Rect& f) { return std::make_shared<QZLogOutVeyView>(f); },
        };
        return vey;
    }();
    return rows;
}

void QZMainSettingVeyViewController::registerClass() {
    // Registered with QZMainSettingViewController as its parent name, so a lookup by this name
    // produces the Vey controller.
    ui::ClassRegistry::shared().registerClass<QZMainSettingVeyViewController>("QZMainSettingVeyViewController",
                                                                             "QZMainSettingViewController");
}

QZMainSettingVeyViewController::QZMainSettingVeyViewController()
    : QZMainSettingViewController({QZSettingMainVeyTableViewCell::veyRows(),
                                   std::nullopt,
                                   6,
                                   7,
                                   true,
                                   [] { return std::make_shared<QZSettingVeyMainModel>(); },
                                   [](const std::string& id) {
                                       // The factory gives every reuse identifier a Default-style
                                       // Vey cell, which builds from veyRows rather than the plain
                                       // rows.
                                       return std::make_shared<QZSettingMainVeyTableViewCell>(
                                           ui::TableViewCellStyle::Default, id);
                                   }}) {}
