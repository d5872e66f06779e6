/*
 * Reads the version-check reply and routes it to the caller's hooks or to alerts: code 72 means up
 * to date, code 10 with a readable app description becomes an offer, an unreadable reply fails,
 * and any other code shows a dialog naming that code. The alert helpers present one-button notices
 * over the given view controller, and popAlertViewController links a failed link opening back to
 * the network-error notice.
 */
#include "utility/clientUpdate/QZClientUpdateCheck.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/QZUserNotice.h"
#include "model/app/QZAppListModels.h"
#include "platform/ui/ViewController.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// Hooks may be left unset; an empty one is skipped.
void run(const std::function<void()>& hook) {
    if (hook) hook();
}

void presentGotIt(ui::ViewController& host, std::optional<std::string> title, std::optional<std::string> message) {
    QZUserNotice::shared().ask({std::move(title), std::move(message),
                                {{QZLocalizedString("QZSettingMainViewController_popAlert_got_it")}},
                                QZQuestion::Over::Screen, &host});
}

}  // namespace

void QZClientUpdateCheck::processDataResponseOfCheckUpdate(const foundation::Value& reply,
                                                           const QZClientUpdateCheckHooks& hooks) {
    const auto& code = reply["code"];
    // Accepts the code as a number or as numeric text, so 72 and "72" both match.
    const auto codeIs = [&code](std::int64_t n) {
        return (code.isNumber() || code.isString()) && code.checkedIntValue() == n;
    };
    // Checked on the raw reply before any parsing, so an up-to-date reply need not fit the model.
    if (codeIs(72)) {
        run(hooks.upToDate);
        return;
    }
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelCheckUpdate>(reply, &error);
    std::optional<std::int64_t> value;
    if (model && model->code) value = foundation::integerFromReal(*model->code);
    // When parsing fails but the raw code still reads 10, the reply counts as up to date instead
    // of failed.
    if (!value && codeIs(10)) {
        // Code 10 whose "app" (or another member) cannot be read: nothing newer to offer.
        QZLOGF("logInfo:version check reply without a readable description, up to date: %s", error.c_str());
        run(hooks.upToDate);
        return;
    }
    if (!value) {
        // The model parsed, so what failed is the code itself: a value that is no whole 64-bit
        // number.
        if (model) error = "the code is no 64-bit integer";
        QZLOGF("logInfo:unreadable version check reply: %s", error.c_str());
        run(hooks.failed);
        return;
    }
    if (*value == 10) {
        processDataResponseFromCheckUpdate(*model, hooks);
        return;
    }
    // Any other code is logged in redacted form and shown in a dialog with the code in
    // parentheses, e.g. "(31)"; no hook runs.
    QZLOGF("%s", QZLoginMethond::redactedForLog(reply).c_str());
    QZUserNotice::shared().showDialog(QZLocalizedString("alertView_remind_top_title"),
                                      QZLocalizedString("QZSettingMainVC_checkUpdate_request_paras_fail") + "(" +
                                          std::to_string(*value) + ")");
}

void QZClientUpdateCheck::processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model,
                                                             const QZClientUpdateCheckHooks& hooks) {
    std::string error;
    auto info = QZModel::modelWithDictionary<QZModelCheckUpdateAppInfo>(model.app, &error);
    // The fallback text goes to descriptionFrom; a nullopt notice (unreadable app info or
    // forceUpgrade) counts as up to date, not as a failure.
    const auto notice = info ? QZClientUpdateNotice::descriptionFrom(
                                   *info, QZLocalizedString("QZSettingMainViewController_popAlert_checkEdition_equal"))
                             : std::nullopt;
    if (!notice) {
        if (info) error = "forceUpgrade is no 64-bit integer";
        QZLOGF("logInfo:no readable client description, up to date: %s", error.c_str());
        run(hooks.upToDate);
        return;
    }
    // Without an offer hook a newer version is dropped without notice.
    if (hooks.offer) hooks.offer(*notice);
}

void QZClientUpdateCheck::popAlertViewController(const std::shared_ptr<ui::ViewController>& host,
                                                 const foundation::Value::Dictionary& notice) {
    // Held weakly so the link-failure hook does not keep the host alive; if the host is gone,
    // nothing is shown.
    std::weak_ptr<ui::ViewController> weak = host;
    QZClientUpdateNoticeHooks hooks;
    hooks.linkNotOpened = [weak] {
        if (auto self = weak.lock()) popAlertNetWorkErrorOrRequestFailed(*self);
    };
    QZClientUpdateNotice::popAlertViewController(host, notice, std::move(hooks));
}

void QZClientUpdateCheck::popAlertCheckUpdateWithNothingOrGetError(ui::ViewController& host) {
    presentGotIt(host, std::nullopt, QZLocalizedString("QZSettingMainViewController_popAlert_checkEdition_equal"));
}

void QZClientUpdateCheck::popAlertNetWorkErrorOrRequestFailed(ui::ViewController& host) {
    presentGotIt(host, QZLocalizedString("QZSettingMainViewController_popAlert_checkUpdate_content"), std::nullopt);
}
