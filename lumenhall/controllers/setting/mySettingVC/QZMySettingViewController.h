#pragma once

// "我的设置": a short personal-settings list of five rows (avatar, signature,
// a spacer, phone, mail) showing fixed demonstration values; nothing is
// stored. The avatar row opens the photo-library picker and a pick pushes the
// head-image screen with the picture as taken; the signature, phone and mail
// rows push their screens without animation. The list never scrolls and the
// navigation bar shows at every appearance (the text screens hide it when
// they go).
//
// The plain and the alternative list behave alike; each opens only the
// screens of its own set (screenNames()), by registered class name.
// Registered as "QZMySettingViewController" (and the alternative twin as
// "QZMySettingVeyViewController"). Main thread only.

#include <memory>
#include <string>

#include "controllers/base/QZViewController.h"
#include "platform/system/ImagePickerController.h"
#include "platform/ui/TableView.h"

class QZMySettingTableViewCell;

class QZMySettingViewController : public QZViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public sys::ImagePickerControllerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "identifier";
    static constexpr long kRowCount = 5;
    static constexpr long kSpacerRow = 2;

    // The screens a list opens, by registered class name.
    struct ScreenNames {
        const char* headImage;
        const char* signature;
        const char* phone;
        const char* mail;
    };

    static void registerClass();

    std::shared_ptr<ui::TableView> tableViewMS() const { return tableViewMS_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;

    double cellIndexForHeight(ui::TableView& table, const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> cellIndexForRow(ui::TableView& table, const ui::IndexPath& indexPath);

    // The photo-library picker, presented (nothing when the library is not available).
    void getImageFromIpc();
    // A pick: the picker goes, the head-image screen is pushed with the original picture.
    void imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                            const sys::ImagePickerInfo& info) override;
    // A cancel only closes the picker.
    void imagePickerControllerDidCancel(sys::ImagePickerController& picker) override;

protected:
    virtual const ScreenNames& screenNames() const;
    virtual std::shared_ptr<QZMySettingTableViewCell> makeCell() const;

private:
    void pushScreen(const char* className);

    std::shared_ptr<ui::TableView> tableViewMS_;
};
