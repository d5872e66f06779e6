/*
 * Supplies the alternative server information page with its own strip: makeInfoView builds a
 * QZServerInfoVeyView at the frame it is given, in place of the plain page's strip.
 */
#include "veycontrollers/login/QZServerInformationVeyViewController.h"

#include "veycontrollers/login/QZServerInfoVeyView.h"

std::shared_ptr<QZServerInfoView> QZServerInformationVeyViewController::makeInfoView(const ui::Rect& frame) const {
    return std::make_shared<QZServerInfoVeyView>(frame);
}
