#pragma once

// The full-screen window shown when a managed application reports that its
// validity time has run out. The user starts a security certification (a
// refresh of the application changes and policies); when it succeeds the
// window offers to go back, reopens the application that asked and clears the
// settings store's over-time flag.
//
// States: hidden, ready, in progress, succeeded, failed.
//   show()                                   -> ready (shown, key window)
//   tap in ready or failed (tag 0)           -> in progress; changes requested
//   "updatePolicyCompleted" "updateStatus" "YES" -> succeeded (tag 1)
//   "updatePolicyCompleted" anything else    -> failed (retry, tag 0)
//   no "updatePolicyCompleted" within kCertificationTimeout -> failed
//   tap in succeeded (tag 1)                 -> application reopened, flag cleared, hidden
// A tap while no user is signed in (no company code or password, or status 1)
// first hides the window; the tag step still follows.
//
// The layout is drawn on a 375 x 667 canvas and scaled to the main screen's
// bounds at creation (x and widths by W/375, y and heights by H/667; the
// 64-point bar, its 0.5-point line and the panel's y of 64 are absolute).
//
// One shared window (sharedInstance()). Main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Generation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

class QZSecurityCertificateWindow : public ui::Window {
public:
    enum class State { Hidden, Ready, InProgress, Succeeded, Failed };

    // How long a certification may wait for "updatePolicyCompleted" before
    // the window shows the failed state, so the user can retry.
    static constexpr std::chrono::seconds kCertificationTimeout{30};

    // The services of other subsystems that the window calls; tests replace them.
    struct Services {
        // QZGetAppChangesRequest::requestTheChangeOfApp.
        std::function<void()> requestTheChangeOfApp;
        // QZDatabaseOperation::openTheAppWithBundleId.
        std::function<void(const std::string& bundleId)> openTheAppWithBundleId;
    };

    static std::shared_ptr<QZSecurityCertificateWindow> sharedInstance();
    explicit QZSecurityCertificateWindow(const ui::Rect& frame);

    Services& services() { return services_; }
    State state() const { return state_; }

    // Ready state, key window, shown. appBundleId is kept.
    void show();
    // Resigns key window and hides.
    void removeWindow();
    // The button's action (touch-down).
    void btnClicked(ui::Control& sender);
    // The end of a certification.
    void noti(const foundation::Notification& notification);
    // Hides the window when no user is signed in.
    void deleteSecurityCertificateWindow();
    // Does nothing.
    void confirm(ui::Control& sender);

    const std::shared_ptr<ui::Button>& SCBtn() const { return SCBtn_; }
    std::shared_ptr<ui::View> viewNav();
    std::shared_ptr<ui::Label> labelNav();
    const std::shared_ptr<ui::View>& viewBackground() const { return viewBackground_; }
    const std::shared_ptr<ui::ImageView>& imageViewPic() const { return imageViewPic_; }
    const std::shared_ptr<ui::Label>& labelTip() const { return labelTip_; }
    const std::shared_ptr<ui::Label>& labelDetail() const { return labelDetail_; }
    const ui::Rect& boundeRect() const { return boundeRect_; }
    const std::string& appBundleId() const { return appBundleId_; }
    void setAppBundleId(std::string bundleId) { appBundleId_ = std::move(bundleId); }

private:
    void buildLayout();
    void applyState(State state);
    void startCertification();
    void finishCertification(bool succeeded);

    Services services_;
    State state_ = State::Hidden;
    bool built_ = false;
    dispatch::Generation certification_;  // the certification awaiting an answer (none: not current)
    std::shared_ptr<ui::Button> SCBtn_;
    std::shared_ptr<ui::View> viewNav_;
    std::shared_ptr<ui::Label> labelNav_;
    std::shared_ptr<ui::View> viewBackground_;
    std::shared_ptr<ui::ImageView> imageViewPic_;
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::Label> labelDetail_;
    ui::Rect boundeRect_;
    std::string appBundleId_;
};
