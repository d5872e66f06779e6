/*
 * Holds the state and steps that both change-password screens share. Each screen supplies the pop
 * target, delay, table shape and format rule through the constructor, and the final check through
 * requestModifyPassword. Row edits reach setValue, and updateFinish then enables the finish item.
 * A finish runs checkAndSend, which leads to the subclass's requestModifyPassword and then to
 * sendModifyPassword, whose reply lands in requestSucceedMethond. The form is its own table data
 * source and delegate, and the button and request point back to it through sharedAs, so it must
 * live in a shared_ptr before makeTable or rightButton runs.
 */
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordForm.h"

#include <algorithm>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "view/hud/ProgressHUD.h"

namespace {

using foundation::Value;

// Text counts only when the optional holds at least one character; an absent value and "" are both
// missing.
bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

// Caption key, placeholder key and accessibility identifier of a password row; fillRow takes
// kPasswordRows[row - 1], so row 1 is the old password.
struct Row {
    const char* caption;
    const char* placeholder;
    const char* identifier;
};
// Rows 1 to 3; row 0 is the user name.
constexpr Row kPasswordRows[] = {
    {"QZMofigyPasswordViewController_old_Password", "QZMofigyPasswordViewController_please_input_old_password",
     "oldPasswordField"},
    {"QZMofigyPasswordViewController_new_Password", "QZMofigyPasswordViewController_please_input_new_password",
     "newPasswordField"},
    {"QZMofigyPasswordViewController_ensure_Password", "QZMofigyPasswordViewController_please_input_password_again",
     "ensurePasswordField"},
};

}  // namespace

QZModifyPasswordForm::QZModifyPasswordForm(std::string popTarget, std::chrono::milliseconds popDelay, Shape shape,
                                           bool (*formatRule)(const std::string&))
    : QZFormTableSource(shape), popTarget_(std::move(popTarget)), popDelay_(popDelay), formatRule_(formatRule) {}

// Made once; every later call returns the same button, and a tap reaches the screen's
// rightItemClicked through finishTapped.
std::shared_ptr<ui::Button> QZModifyPasswordForm::rightButton() {
    if (!rightButton_) {
        rightButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        rightButton_->setFrame(ui::Rect(0, 0, 44, 44));
        rightButton_->setAccessibilityIdentifier("finishButton");
        rightButton_->setTitle(QZLocalizedString("QZMofigyPasswordViewController_finish_Setting"),
                               ui::ControlStateNormal);
        rightButton_->titleLabel()->setFont(
            ui::Font::systemFont(QZHandleSkinTool::sharedInstance().fontFromConfigFileWithKey("navBarLeftButtonFont")));
        rightButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
        rightButton_->setTitleColor(qzcolor::skinColor("navBarLeftButtonColor"), ui::ControlStateNormal);
        rightButton_->addTarget(sharedAs<QZModifyPasswordForm>(), &QZModifyPasswordForm::finishTapped,
                                ui::ControlEventTouchUpInside);
    }
    return rightButton_;
}

std::shared_ptr<ui::BarButtonItem> QZModifyPasswordForm::rightItem() {
    // Wraps rightButton(), so asking for the item first also builds the button.
    if (!rightItem_) rightItem_ = std::make_shared<ui::BarButtonItem>(rightButton());
    return rightItem_;
}

// Creates the table that subclasses add to their view; until it runs tableViewMP_ is null, so it
// must come before any use of the table.
void QZModifyPasswordForm::makeTable(const ui::Rect& frame) {
    tableViewMP_ = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    tableViewMP_->setAccessibilityIdentifier("modifyPasswordTable");
    tableViewMP_->setEstimatedRowHeight(0);
    tableViewMP_->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    auto self = sharedAs<QZModifyPasswordForm>();
    tableViewMP_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableViewMP_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

void QZModifyPasswordForm::checkAndSend() {
    // Absent values compare as "", so with nothing typed the format rule judges the empty string
    // first.
    const std::string password = qzNewPassword_.value_or("");
    if (!formatRule_(password)) {
        showMessage("QZMofigyPasswordViewController_password_style_wrong");
        return;
    }
    // Example: if the new password "Abc12345" passes the format rule and the confirmation is
    // "Abc1234", the mismatch message shows and nothing is sent.
    if (password != confirmPassword_.value_or("")) {
        showMessage("QZMofigyPasswordViewController_password_didnot_watch");
        return;
    }
    requestModifyPassword();
}

void QZModifyPasswordForm::setValue(long row, std::string text) {
    // Row 0, the user name, and any other row store nothing.
    switch (row) {
        case 1: oldPassword_ = std::move(text); break;
        case 2: qzNewPassword_ = std::move(text); break;
        case 3: confirmPassword_ = std::move(text); break;
        default: break;
    }
}

void QZModifyPasswordForm::clearValues() {
    oldPassword_.reset();
    qzNewPassword_.reset();
    confirmPassword_.reset();
}

bool QZModifyPasswordForm::allValuesPresent() const {
    return present(oldPassword_) && present(qzNewPassword_) && present(confirmPassword_);
}

void QZModifyPasswordForm::updateFinish() {
    const bool ready = allValuesPresent();
    rightItem()->setEnabled(ready);
    rightButton()->setAlpha(ready ? 1.0 : 0.3);
}

void QZModifyPasswordForm::removeSpaces() {
    // Only the ' ' character is removed, so " a b " becomes "ab"; absent values stay absent.
    for (auto* value : {&oldPassword_, &qzNewPassword_, &confirmPassword_})
        if (*value) value->value().erase(std::remove(value->value().begin(), value->value().end(), ' '), value->value().end());
}

void QZModifyPasswordForm::fillRow(ui::Label& caption, ui::TextField& field, long row, const char* nameCaption) {
    // Only row 0 is read-only and shown in clear text; every other row takes input and hides it.
    field.setEnabled(row != 0);
    field.setSecureTextEntry(row != 0);
    // Any row outside 1 to 3 gets the user-name caption and the stored user name, or "" when none
    // is stored.
    if (row <= 0 || row > 3) {
        caption.setText(QZLocalizedString(nameCaption));
        field.setAccessibilityIdentifier("userNameField");
        field.setPlaceholder("");
        field.setText(QZLocalPersistenceUtil::sharedInstance().clientUserName().value_or(""));
        return;
    }
    const Row& spec = kPasswordRows[row - 1];
    caption.setText(QZLocalizedString(spec.caption));
    field.setAccessibilityIdentifier(spec.identifier);
    field.setPlaceholder(QZLocalizedString(spec.placeholder));
    // Row 3 gets Done, which the screen treats as finishing; rows 1 and 2 get Next, which moves on
    // to the following row.
    field.setReturnKeyType(row == 3 ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
}

void QZModifyPasswordForm::showMessage(const char* key) { ProgressHUD::displayHudError(QZLocalizedString(key)); }

void QZModifyPasswordForm::sendModifyPassword() {
    auto request = QZRequest::requestWithName("requestModifyPassword");
    // Without a request of that name the counter is left untouched and no message shows.
    if (!request) {
        QZLOG("modify password: no request \"requestModifyPassword\"; nothing is sent");
        return;
    }
    request->setHttpBody({{"oldPass", Value(oldPassword_.value_or(""))}, {"newPass", Value(qzNewPassword_.value_or(""))}});
    request->setDelegate(sharedAs<QZModifyPasswordForm>(), &QZModifyPasswordForm::requestSucceedMethond,
                         &QZModifyPasswordForm::requestFail);
    // Counted before start, so a reply that arrives during start still finds the count above zero.
    ++awaited_;
    request->start();
}

void QZModifyPasswordForm::requestSucceedMethond(QZRequest& request) {
    // The guard keeps the count from wrapping below zero on an unmatched reply.
    if (awaited_ > 0) --awaited_;
    const auto code = request.resultCode();
    if (code == 1) {
        showMessage("QZMofigyPasswordViewController_old_Password_wrong");
    } else if (code == 2) {
        showMessage("QZMofigyPasswordViewController_server_error");
    } else if (code == 10) {
        showMessage("QZMofigyPasswordViewController_success");
        // The delayed step holds the screen; without a stack by then it does nothing.
        auto self = sharedAs<QZModifyPasswordForm>();
        dispatch::mainloop::after(popDelay_, [self] {
            auto navigation = self->navigationController();
            if (!navigation) return;
            auto& registry = ui::ClassRegistry::shared();
            // The stack is copied first, so pops inside the loop do not change the list being
            // walked.
            const auto stack = navigation->viewControllers();
            for (const auto& screen : stack)
                if (screen && registry.isKindOf(*screen, self->popTarget_)) navigation->popToViewController(screen, false);
        });
        // Stored at once, before the delayed pop runs.
        QZLocalPersistenceUtil::sharedInstance().setClientPassword(qzNewPassword_);
    }
    // Logged for every reply code, not only the handled ones.
    QZLOGF("modify password reply %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void QZModifyPasswordForm::requestFail(QZRequest& request) {
    if (awaited_ > 0) --awaited_;
    // A missing error is logged as "(null)".
    QZLOGF("modify password failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}
