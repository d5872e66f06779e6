#pragma once

// The server information page of the alternative screen set: the plain
// page (QZServerInformationViewController) with its own strip
// (QZServerInfoVeyView) and a navigation bar shown without animation. The
// object factory may create it by name; nothing else does. Main thread only.

#include "controllers/login/QZServerInformationViewController.h"

class QZServerInformationVeyViewController : public QZServerInformationViewController {
public:
    QZServerInformationVeyViewController() : QZServerInformationViewController(false) {}

protected:
    std::shared_ptr<QZServerInfoView> makeInfoView(const ui::Rect& frame) const override;
};
