#pragma once

// What both change-password screens share: the three values (old password,
// new password, confirmation) as the rows' edits leave them, the finish
// button in the navigation bar (alpha 1.0 and on only while all three hold
// text, 0.3 and off otherwise), and "requestModifyPassword" with its replies:
// 1 and 2 show their messages, 10 shows the success message, stores the new
// password as the login password (sealed) and, after the screen's delay,
// pops without animation to each screen of the screen's target class in the
// navigation stack; other codes and failures show nothing. Replies are
// logged with secrets replaced by their length; passwords never reach the log.
//
// There is no in-flight state: every accepted finish sends another request.
// Main thread only.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "controllers/base/QZFormTableSource.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Button;
class Control;
class Label;
class TextField;
}  // namespace ui

class QZRequest;

class QZModifyPasswordForm : public ui::ViewController, public QZFormTableSource {
public:
    const std::optional<std::string>& oldPassword() const { return oldPassword_; }
    const std::optional<std::string>& qzNewPassword() const { return qzNewPassword_; }
    const std::optional<std::string>& confirmPassword() const { return confirmPassword_; }
    std::shared_ptr<ui::TableView> tableViewMP() const { return tableViewMP_; }
    // The finish button and the item around it, made on first use.
    std::shared_ptr<ui::Button> rightButton();
    std::shared_ptr<ui::BarButtonItem> rightItem();

    // The finish button's action.
    virtual void rightItemClicked() = 0;
    // The screen's own rule, then sendModifyPassword.
    virtual void requestModifyPassword() = 0;
    // Sends "requestModifyPassword" with {"oldPass", "newPass"} as typed.
    void sendModifyPassword();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    // Requests sent whose answer has not come yet.
    std::size_t requestsAwaited() const { return awaited_; }

protected:
    // `popTarget`: the class popped to after a change; `popDelay`: how long
    // after; `shape`: the table's rows and sizes; `formatRule`: the format a
    // new password must have.
    QZModifyPasswordForm(std::string popTarget, std::chrono::milliseconds popDelay, Shape shape,
                         bool (*formatRule)(const std::string&));

    // Stores `text` as the value of row `row` (1 old, 2 new, 3 confirmation; others nothing).
    void setValue(long row, std::string text);
    void clearValues();
    bool allValuesPresent() const;
    // The finish item on exactly when all three values hold text.
    void updateFinish();
    // The new password against the format rule, then the confirmation
    // against it (each refusal shows its message), then requestModifyPassword.
    void checkAndSend();
    // Every space taken out of the three values, stored back.
    void removeSpaces();
    // The shared table look: plain, rows 50, background (245, 245, 245).
    void makeTable(const ui::Rect& frame);
    // Fills row `row`: its caption (`nameCaption` for the user name row 0),
    // the field's identifier, placeholder, editability, secure entry and
    // return key (Next on rows 1 and 2, Done on row 3), and the signed-in
    // user name in row 0.
    static void fillRow(ui::Label& caption, ui::TextField& field, long row, const char* nameCaption);
    // A message in the self-hiding HUD, by key.
    static void showMessage(const char* key);

    std::shared_ptr<ui::TableView> tableViewMP_;

private:
    void finishTapped(ui::Control&) { rightItemClicked(); }

    const std::string popTarget_;
    const std::chrono::milliseconds popDelay_;
    bool (*const formatRule_)(const std::string&);
    std::optional<std::string> oldPassword_, qzNewPassword_, confirmPassword_;
    std::shared_ptr<ui::Button> rightButton_;
    std::shared_ptr<ui::BarButtonItem> rightItem_;
    std::size_t awaited_ = 0;
};
