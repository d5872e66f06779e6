#pragma once

// The alternative screen set's plist-driven settings list and its row
// classes: the plain list (controllers/setting/settingMainVC) with an about
// row in section 5, the version row in 6 and log out in 7, no header above
// section 0, request styles 6 (check) and 7 (log out), and a log out that
// also clears the managed applications' lock passcode. The row views and
// the model behave exactly as the plain ones. Main thread only.

#include "controllers/setting/settingMainVC/QZMainSettingViewController.h"
#include "controllers/setting/settingMainVC/QZSettingMainModel.h"
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "controllers/setting/settingMainVC/QZSettingMainTableViewCell.h"

class QZSettingVeyMainModel : public QZSettingMainModel {
public:
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZsettingVeyHeaderView : public QZsettingHeaderView {
public:
    using QZsettingHeaderView::QZsettingHeaderView;
};

class QZSettingVeyCellView : public QZSettingCellView {
public:
    using QZSettingCellView::QZSettingCellView;
};

class QZEditionVeyCellView : public QZEditionCellView {
public:
    using QZEditionCellView::QZEditionCellView;
};

class QZLogOutVeyView : public QZLogOutView {
public:
    using QZLogOutView::QZLogOutView;
};

class QZSettingMainVeyTableViewCell : public QZSettingMainTableViewCell {
public:
    // header, account and safety, language, download, support, about, version, log out.
    static const QZSettingMainRows& veyRows();
    explicit QZSettingMainVeyTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                           std::string reuseIdentifier = {})
        : QZSettingMainTableViewCell(style, std::move(reuseIdentifier), veyRows()) {}
};

class QZMainSettingVeyViewController : public QZMainSettingViewController {
public:
    static void registerClass();
    QZMainSettingVeyViewController();
};
