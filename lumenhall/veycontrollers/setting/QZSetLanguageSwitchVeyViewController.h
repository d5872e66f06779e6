#pragma once

// The language screen of the alternative screen set: the same four choices,
// stored and handed to the framework the same way (QZLanguageSave.h), with
// literal row titles ("跟随系统" for automatic) drawn by hand in plain rows
// whose height follows the screen (88 of 1334, at least 44 points). Every pick
// rebuilds the list; the save button turns grey and off whenever the pick is
// the choice in force. On saving, the screen's own title and save button are
// localised again in the new language before "skin_write_finish" goes out.
// Shows the navigation bar each time it comes into view.
//
// Registered as "QZSetLanguageSwitchVeyViewController". Main thread only.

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

class QZSetLanguageSwitchVeyViewController : public ui::ViewController,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "QZSetLanguageSwitchTableViewCell";
    // The design screen height and row height in pixels, and the least row height in points.
    static constexpr double kDesignScreenHeight = 1334;
    static constexpr double kDesignRowHeight = 88;
    static constexpr double kMinimumRowHeight = 44;

    static void registerClass();

    const std::shared_ptr<ui::TableView>& tableViewSetLanguage() const { return tableViewSetLanguage_; }
    const std::shared_ptr<ui::Button>& saveButton() const { return saveButton_; }
    const std::vector<std::string>& titleArray() const { return titleArray_; }
    std::int32_t languageSwitch() const { return languageSwitch_; }
    std::int32_t chooseLanguageSwitch() const { return chooseLanguageSwitch_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The list spans the whole screen, under the navigation bar; its rows
    // start below the bar, as the system's automatic inset places them.
    void viewDidLayoutSubviews() override;
    // The save button's action.
    void finishSettingLanguage();
    // Fills a row: the title, the tick of the pick, the line under it.
    std::shared_ptr<ui::TableViewCell> showContentWith(const std::shared_ptr<ui::TableViewCell>& cell,
                                                       const ui::IndexPath& indexPath);

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    void saveTapped(ui::Control&) { finishSettingLanguage(); }
    double rowHeight();
    // The title and save button texts of the language in force.
    void localizeTexts();

    std::shared_ptr<ui::TableView> tableViewSetLanguage_;
    std::shared_ptr<ui::Button> saveButton_;
    std::vector<std::string> titleArray_;
    std::int32_t languageSwitch_ = 0;
    std::int32_t chooseLanguageSwitch_ = 0;
    double designScreenHeight_ = 0, designRowHeight_ = 0, minimumRowHeight_ = 0;
};
