#pragma once

// The settings screens' check for a newer portal: reading the reply of
// "checkUpadateRequest" and the dialogs that follow it. Every settings list
// with a version row reads the reply here; each screen only says how it
// shows "up to date" and keeps its own request style.
//
// Reading a reply:
//   - "code" 72 (a number or a decimal text): up to date;
//   - a reply that is no check reply (no "code", or one that is no 64-bit
//     integer): the check failed; a reply without a code is never "up to
//     date";
//   - code 10 whose "app" cannot be read (missing, no dictionary, without
//     "updateTime" or "forceUpgrade", or a forceUpgrade that is no 64-bit
//     integer): up to date, since the server leaves "app" out when it has
//     nothing newer;
//   - code 10 otherwise: the update description of QZClientUpdateNotice,
//     shown by popAlertViewController; an install link that cannot be handed
//     to the system gives the failure dialog;
//   - any other code: the refusal dialog "<paras fail text>(<code>)".
//
// Main thread only. Hooks are run at once, on the caller's stack; dialog
// actions hold the presenting screen weakly.

#include <functional>
#include <memory>

#include "platform/foundation/Value.h"

namespace ui {
class ViewController;
}

class QZModelCheckUpdate;

struct QZClientUpdateCheckHooks {
    std::function<void()> upToDate;
    std::function<void()> failed;
    std::function<void(const foundation::Value::Dictionary& notice)> offer;
};

class QZClientUpdateCheck {
public:
    // The hooks of a settings screen that has the three dialogs as members
    // (popAlertCheckUpdateWithNothingOrGetError, popAlertNetWorkErrorOrRequestFailed,
    // popAlertViewController); they hold the screen weakly.
    template <class Screen>
    static QZClientUpdateCheckHooks hooksOf(const std::shared_ptr<Screen>& screen) {
        std::weak_ptr<Screen> weak = screen;
        QZClientUpdateCheckHooks hooks;
        hooks.upToDate = [weak] {
            if (auto self = weak.lock()) self->popAlertCheckUpdateWithNothingOrGetError();
        };
        hooks.failed = [weak] {
            if (auto self = weak.lock()) self->popAlertNetWorkErrorOrRequestFailed();
        };
        hooks.offer = [weak](const foundation::Value::Dictionary& notice) {
            if (auto self = weak.lock()) self->popAlertViewController(notice);
        };
        return hooks;
    }

    // The reply dictionary (`result` of the request).
    static void processDataResponseOfCheckUpdate(const foundation::Value& reply, const QZClientUpdateCheckHooks& hooks);
    // A reply read as code 10: its `app` becomes the update description;
    // without a readable `app`, up to date.
    static void processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model, const QZClientUpdateCheckHooks& hooks);

    // The update dialog on `host`; when the accepted link cannot be opened,
    // the failure dialog follows on `host` (while it lives).
    static void popAlertViewController(const std::shared_ptr<ui::ViewController>& host,
                                       const foundation::Value::Dictionary& notice);
    // "Up to date" as a system alert without title: the text and "got it".
    static void popAlertCheckUpdateWithNothingOrGetError(ui::ViewController& host);
    // The check failed: the failure title and "got it".
    static void popAlertNetWorkErrorOrRequestFailed(ui::ViewController& host);
};
