#pragma once

// The account and safety list of the alternative screen set: the plain list
// (QZAccountAndSafeViewController.h) with these differences: always the
// change-password and gesture rows, the device never asked; the alternative
// password and gesture screens; the alternative switch row, always with the
// Touch ID wording, drawn without a capability check, and a switch whose
// success shows no message. Its list never names a Touch ID row.
//
// Registered as "QZAccountAndSafeVeyViewController". Main thread only.

#include "controllers/setting/accountAndSafe/QZAccountAndSafeViewController.h"

class QZAccountAndSafeVeyViewController : public QZAccountAndSafeViewController {
public:
    static const Variant kVey;

    QZAccountAndSafeVeyViewController() : QZAccountAndSafeViewController(kVey) {}
    static void registerClass();
};
