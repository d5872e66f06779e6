#pragma once

// The server information page: one white strip that shows 13 characters of
// the directory-service address from its eighth character on (fewer when the
// address is shorter), and records that address as the default base address
// of requests. The object factory may create it by name; nothing else does.
// Main thread only.

#include <string>

#include "controllers/base/QZViewController.h"

class QZServerInfoView;

class QZServerInformationViewController : public QZViewController {
public:
    QZServerInformationViewController() = default;

    // "服务器信息: " and up to 13 characters of `address` from index 7 (UTF-16 units).
    static std::string labelTextForAddress(const std::string& address);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<QZServerInfoView>& infoView() const { return infoView_; }

protected:
    // For a twin page: whether the navigation bar's showing is animated.
    explicit QZServerInformationViewController(bool animatesNavigationBar)
        : animatesNavigationBar_(animatesNavigationBar) {}
    // The strip, made at load.
    virtual std::shared_ptr<QZServerInfoView> makeInfoView(const ui::Rect& frame) const;

private:
    bool animatesNavigationBar_ = true;
    std::shared_ptr<QZServerInfoView> infoView_;
};
