#pragma once

// The language screen: automatic (the device's first preferred language),
// 简体中文, 繁體中文 or English, one QZAppLockCell per row with a tick on the
// choice in force. A pick moves the tick by hand (the rows are never
// rebuilt) and enables the save button in the navigation bar only while it
// differs from the choice in force; saving stores the choice and returns to
// the root of the navigation stack half a second later (QZLanguageSave.h).
//
// Registered as "QZSetLanguageSwitchViewController"; its openers set nothing
// on it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Control;
}

class QZSetLanguageSwitchViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "QZSetLanguageSwitchTableViewCell";

    static void registerClass();

    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<ui::Button> saveButton();
    const std::vector<std::string>& titleArray() const { return titleArray_; }
    std::uint64_t checkedIndex() const { return checkedIndex_; }
    std::uint64_t selectedIndex() const { return selectedIndex_; }

    void viewDidLoad() override;
    // The save button's action.
    void finishSettingLanguage();

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    void saveTapped(ui::Control&) { finishSettingLanguage(); }
    void setTick(std::uint64_t row, bool on);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> saveButton_;
    std::vector<std::string> titleArray_;
    std::uint64_t checkedIndex_ = 0;
    std::uint64_t selectedIndex_ = 0;
};
