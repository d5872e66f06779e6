/*
 * Shows the directory-service address in one strip and records it as the base address for later
 * requests. At load, the strip's label text comes from labelTextForAddress, and the same address
 * is handed to the local persistence store. On appearing, the screen shows the navigation bar
 * again.
 */
#include "controllers/login/QZServerInformationViewController.h"

#include <algorithm>

#include "controllers/login/QZServerInfoView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"

// Both bounds are clamped so that length minus from cannot wrap: a 10-unit address gives from 7
// and count 3, and a 5-unit address gives from 5 and count 0, so only the prefix shows.
std::string QZServerInformationViewController::labelTextForAddress(const std::string& address) {
    const std::size_t length = ui::utf16::length(address);
    const std::size_t from = std::min<std::size_t>(7, length);
    const std::size_t count = std::min<std::size_t>(13, length - from);
    return "服务器信息: " + ui::utf16::substring(address, {from, count});
}

std::shared_ptr<QZServerInfoView> QZServerInformationViewController::makeInfoView(const ui::Rect& frame) const {
    return std::make_shared<QZServerInfoView>(frame);
}

void QZServerInformationViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle("服务器信息");
    view()->setBackgroundColor(ui::Color::white(245.0 / 255));
    // Places the strip 10 points from the top, across the full screen width, 50 points high.
    infoView_ = makeInfoView({0, 10, ui::Screen::main().bounds().width(), 50});
    infoView_->setAccessibilityIdentifier("serverInfoView");
    view()->addSubview(infoView_);
    const std::string address = QZProjectInfo::sharedInstance().serverURL();
    infoView_->labelServerInfo()->setText(labelTextForAddress(address));
    QZLocalPersistenceUtil::sharedInstance().setBaseURL(address);
}

void QZServerInformationViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // The bar is shown animated only when both this page's flag and the caller ask for animation.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animatesNavigationBar_ && animated);
}
