#pragma once

// The alternative change-password screen: the account name and three secure
// rows in its own row views, a footer with the rule, no forgotten-password
// link. No white space can be typed or pasted (a paste holding any is
// refused whole); there is no trimming, no length cut and no strength rule.
// Finish (or Done with all three rows filled) takes the spaces out of the
// values, checks the new password (6 to 20 printable ASCII characters but
// space and backslash) and the confirmation, and sends the change
// (QZModifyPasswordForm). After a change it stores the new password and
// returns to the alternative main settings screen 2.5 seconds later. The
// values survive a return to the screen; the rows never show them. A tap
// outside the fields closes the keyboard without taking the tap.
//
// Registered as "QZMofigyPasswordVeyViewController". Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordForm.h"
#include "platform/ui/TextField.h"

namespace ui {
class GestureRecognizer;
}

class QZMofigyPasswordVeyViewController : public QZModifyPasswordForm, public ui::TextFieldDelegate {
public:
    static constexpr const char* kCellIdentifier = "QZModifyPasswordVeyTableViewCell";

    QZMofigyPasswordVeyViewController();
    static void registerClass();

    double cellHeightMP() const { return formShape().rowHeight; }
    double headerHeight() const { return formShape().headerHeight; }
    double footerHeight() const { return formShape().footerHeight; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The form rule: 6 to 20 printable ASCII characters but space and backslash.
    static bool checkPassWord(const std::string& password);
    void rightItemClicked() override;
    void requestModifyPassword() override;
    void keyboardHide(ui::GestureRecognizer& tap);
    void textFieldDidChange(ui::Control& sender);

    // ---- fields
    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- the table: the account and three password rows between lined header and footer
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
};
