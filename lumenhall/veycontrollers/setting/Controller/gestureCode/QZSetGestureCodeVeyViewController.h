#pragma once

// The alternative screen set's password check before a new gesture pattern:
// the landed check (constant-time compare, the fifth wrong entry in a row
// ends the session locally) over the landed form, leading with mark 4 to
// "QZGraphUnlockVeyViewController"; a wrong password shows an alert whose
// one button only closes it. The field takes a password of any length as
// typed, and the whole entry is checked. Created only by class name
// ("QZSetGestureCodeVeyViewController"). Main thread only.

#include <memory>

#include "controllers/setting/gesture/QZSetGestureCodeView.h"
#include "controllers/setting/gesture/QZSetGestureCodeViewController.h"

using QZSetGestureCodeVeyView = QZSetGestureCodeView;

class QZSetGestureCodeVeyViewController : public QZSetGestureCodeViewController {
public:
    static void registerClass();

    void popErrorAlertTip() override;

protected:
    std::shared_ptr<ui::ViewController> makeGestureScreen() const override;
    std::shared_ptr<QZGesUnLockWindow> unlockWindow() const override;
    QZSetGestureCodeView::Typing passwordTyping() const override { return QZSetGestureCodeView::Typing::AsTyped; }
};
