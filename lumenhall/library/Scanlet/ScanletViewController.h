#pragma once

// The QR scan screen: the camera picture over the whole page, the scan
// window with its corner marks, a tip below it and a scan line that sweeps
// down the window every 2 seconds, and a back button at the top left. It
// reads one QR code and hands its text to whoever opened it: the completion
// block (with a beep first) and the delegate's reader:didScanResult: when it
// answers it. The page never closes itself after a read; the opener pops it.
// The back button (on touch-down) pops it without a result.
//
// Without a camera the page shows its black background with the window, the
// marks, the tip and the line, and reads nothing. While camera use is refused
// it says so in a dialog each time it is about to appear.
//
// Create it with create() (the constructor plus init). Main thread only: the
// camera's deliveries, the scan-line timer, the completion and the delegate
// all run there.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "library/Scanlet/ScanletView.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/CaptureSession.h"
#include "platform/ui/Color.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ViewController.h"

namespace sys {
class AudioPlayer;
}

class QRCameraSwitchButton;
class ScanletViewController;

// The opener's optional callbacks. An opener that answers them derives from
// this class and says so in the responds* members; the page is given the
// opener as a plain object and asks it.
class ScanletDelegate {
public:
    virtual ~ScanletDelegate() = default;
    virtual bool respondsToDidScanResult() const { return false; }
    virtual void readerDidScanResult(ScanletViewController& reader, const std::string& result) {}
    virtual bool respondsToReaderDidCancel() const { return false; }
    virtual void readerDidCancel(ScanletViewController& reader) {}
};

class ScanletViewController : public ui::ViewController,
                              public ScanletViewDelegate,
                              public sys::CaptureMetadataOutputObjectsDelegate {
public:
    // The text read, or nothing when the page was cancelled.
    using Completion = std::function<void(const std::optional<std::string>& result)>;
    static constexpr double kScanSeconds = 2.0;

    ScanletViewController();
    ~ScanletViewController() override;

    // A new page, as openers make it: the beep from the bundle's "beep.wav",
    // the cancel title of the key "Cancel" of the default table.
    static std::shared_ptr<ScanletViewController> create();
    static std::shared_ptr<ScanletViewController> readerWithCancelButtonTitle(const std::string& title);
    // Builds the page (the view loads here).
    void init();
    void initWithCancelButtonTitle(const std::string& title);

    // YES with a camera whose input can be made and whose output reads QR codes.
    static bool isAvailable();
    // Interface orientations 1 to 4 give the same video orientation; anything else 2.
    static int videoOrientationFromInterfaceOrientation(int orientation);

    void setCompletionWithBlock(Completion completion) { completionBlock_ = std::move(completion); }
    // The opener (held weakly); it answers the callbacks it derives from ScanletDelegate.
    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ui::Object>& delegate) { delegate_ = delegate; }

    void startScanning();
    void stopScanning();
    void cancelAction(ui::Control& sender);
    void backToLastViewController(ui::Control& sender);
    void switchCameraAction(ui::Control& sender);
    void clickRightBarButton(ui::Control& sender);
    void switchDeviceInput();
    void scanAnimate();
    void orientationDidChange(const foundation::Notification& notification);

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Places the marks and the tip for the size and hides the scan line.
    void viewWillTransitionToSize(ui::Size size) override;

    // ---- ScanletViewDelegate (nothing to do); the screen's own loadView stays in view
    using ui::ViewController::loadView;
    void loadView(const ui::Rect& innerViewRect) override {}
    // ---- the camera's deliveries (main run loop)
    void captureOutputDidOutputMetadataObjects(sys::CaptureMetadataOutput& output,
                                               const std::vector<std::shared_ptr<sys::MetadataObject>>& objects) override;

    // ---- parts (tests)
    const std::shared_ptr<ScanletView>& cameraView() const { return cameraView_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Button>& backToViewButton() const { return backToViewButton_; }
    const std::shared_ptr<ui::Label>& lblTip() const { return lblTip_; }
    const std::shared_ptr<ui::ImageView>& imgLine() const { return imgLine_; }
    const std::shared_ptr<ui::ImageView>& img1() const { return img1_; }
    const std::shared_ptr<ui::ImageView>& img2() const { return img2_; }
    const std::shared_ptr<ui::ImageView>& img3() const { return img3_; }
    const std::shared_ptr<ui::ImageView>& img4() const { return img4_; }
    const std::shared_ptr<sys::AudioPlayer>& beepPlayer() const { return beepPlayer_; }
    const std::shared_ptr<dispatch::Timer>& timerScan() const { return timerScan_; }
    const std::shared_ptr<sys::CaptureSession>& session() const { return session_; }
    const std::shared_ptr<sys::CaptureMetadataOutput>& metadataOutput() const { return metadataOutput_; }
    const std::shared_ptr<sys::CaptureVideoPreviewLayer>& previewLayer() const { return previewLayer_; }
    const std::shared_ptr<sys::CaptureDevice>& frontDevice() const { return frontDevice_; }
    const std::shared_ptr<QRCameraSwitchButton>& switchCameraButton() const { return switchCameraButton_; }

private:
    void setupAVComponents();
    void configureDefaultComponents();
    void setupUIComponentsWithCancelButtonTitle(const std::string& title);
    void setupAutoLayoutConstraints();
    // Steps 3 and 4 of a read: the beep and the completion, then the delegate.
    void deliverResult(const std::string& text);

    std::shared_ptr<QRCameraSwitchButton> switchCameraButton_;
    std::shared_ptr<ScanletView> cameraView_;
    std::shared_ptr<sys::AudioPlayer> beepPlayer_;
    std::shared_ptr<ui::Button> cancelButton_, backToViewButton_;
    std::shared_ptr<ui::ImageView> imgLine_, img1_, img2_, img3_, img4_;
    std::shared_ptr<ui::Label> lblTip_;
    std::shared_ptr<dispatch::Timer> timerScan_;
    std::shared_ptr<sys::CaptureDevice> defaultDevice_, frontDevice_;
    std::shared_ptr<sys::CaptureDeviceInput> defaultDeviceInput_, frontDeviceInput_;
    std::shared_ptr<sys::CaptureMetadataOutput> metadataOutput_;
    std::shared_ptr<sys::CaptureSession> session_;
    std::shared_ptr<sys::CaptureVideoPreviewLayer> previewLayer_;
    Completion completionBlock_;
    std::weak_ptr<ui::Object> delegate_;
    bool navigationBarWasHidden_ = false;
    std::optional<ui::Color> navigationBarColor_;
};
