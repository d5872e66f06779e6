/*
 * Builds and runs the QR scan page on top of the camera. Construction runs in a fixed order: first
 * the capture objects, then the session wiring, then the views, the constraints, and finally the
 * preview layer. Appearing starts the session and a repeating timer that re-runs the scan-line
 * sweep, and disappearing stops both. A read comes either from the camera's metadata delivery or
 * from a picked photo. Both paths end in deliverResult, which calls the completion and then the
 * delegate. The page is used through shared_ptr because its delegates, targets and callbacks come
 * from sharedAs or shared_from_this.
 */
#include "library/Scanlet/ScanletViewController.h"

#include "library/Scanlet/QRCameraSwitchButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/AudioPlayer.h"
#include "platform/system/Camera.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrCodeReader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZImageTool.h"
#include "view/dialog/UIUtils.h"

namespace {

std::shared_ptr<ui::Image> image(const std::string& name) { return QZImageTool::imageFormBundleImageName(name); }

// Only the two sizes listed count as tall. On them, viewDidLoad places the back button 20 points
// lower (38 instead of 18).
bool isTallScreen() {
    const auto size = ui::Screen::main().bounds().size;
    return size == ui::Size{375, 812} || size == ui::Size{414, 896};
}

}  // namespace

ScanletViewController::ScanletViewController() = default;

// Stops the repeating timer and the running session, so neither keeps firing into a page that is
// being destroyed.
ScanletViewController::~ScanletViewController() {
    if (timerScan_) timerScan_->invalidate();
    if (session_) session_->stopRunning();
}

std::shared_ptr<ScanletViewController> ScanletViewController::create() {
    // Made with make_shared before init, because init hands sharedAs pointers to the metadata
    // output, the camera view and the cancel button.
    auto page = std::make_shared<ScanletViewController>();
    page->init();
    return page;
}

std::shared_ptr<ScanletViewController> ScanletViewController::readerWithCancelButtonTitle(const std::string& title) {
    auto page = std::make_shared<ScanletViewController>();
    page->initWithCancelButtonTitle(title);
    return page;
}

void ScanletViewController::init() {
    std::optional<std::string> sound;
    // The sound is read before the page is built. If the resource or its file is missing, the page
    // is built the same way with no beep player.
    if (auto path = foundation::bundle::pathForResource("beep", "wav")) sound = foundation::files::readFile(*path);
    initWithCancelButtonTitle(QZLanguageUtil::localizedString("Cancel", "Localizable"));
    if (sound) beepPlayer_ = sys::AudioPlayer::withData(foundation::Data(sound->begin(), sound->end()), "beep");
    else QZLOG("scan screen: no beep sound in the bundle; reads stay silent");
}

void ScanletViewController::initWithCancelButtonTitle(const std::string& title) {
    // Reading view() loads it, so viewDidLoad (and its back button) exists before the steps below
    // run.
    view()->setBackgroundColor(ui::Color::black());  // loads the view: viewDidLoad runs here
    // Capture objects come first: configureDefaultComponents needs the session, and the preview
    // layer inserted at the end needs it too.
    setupAVComponents();
    configureDefaultComponents();
    setupUIComponentsWithCancelButtonTitle(title);
    setupAutoLayoutConstraints();
    // Index 0 puts the camera picture beneath the scan window and the dimmed strips of the camera
    // view. Without a camera there is no layer and the view stays black.
    if (previewLayer_) cameraView_->layer()->insertSublayer(previewLayer_, 0);
}

// ---- construction -------------------------------------------------------------

void ScanletViewController::setupAVComponents() {
    defaultDevice_ = sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo);
    // With no default camera, session_, metadataOutput_ and previewLayer_ all stay null. Later
    // steps check session_ or previewLayer_ before using them.
    if (!defaultDevice_) return;
    defaultDeviceInput_ = sys::CaptureDeviceInput::deviceInputWithDevice(defaultDevice_);
    metadataOutput_ = std::make_shared<sys::CaptureMetadataOutput>();
    session_ = std::make_shared<sys::CaptureSession>();
    previewLayer_ = sys::CaptureVideoPreviewLayer::layerWithSession(session_);
    // If several cameras face front, the last one listed is kept.
    for (const auto& device : sys::CaptureDevice::devicesWithMediaType(sys::kMediaTypeVideo))
        if (device->position() == sys::CaptureDevicePosition::Front) frontDevice_ = device;
    if (frontDevice_) frontDeviceInput_ = sys::CaptureDeviceInput::deviceInputWithDevice(frontDevice_);
}

void ScanletViewController::configureDefaultComponents() {
    // No session means no camera, so there is nothing to wire.
    if (!session_) return;
    session_->addOutput(metadataOutput_);
    // The input may be null when deviceInputWithDevice failed. The output is still added so the
    // session exists, but it reads nothing.
    if (defaultDeviceInput_) session_->addInput(defaultDeviceInput_);
    metadataOutput_->setMetadataObjectsDelegate(
        std::static_pointer_cast<sys::CaptureMetadataOutputObjectsDelegate>(sharedAs<ScanletViewController>()));
    const auto available = metadataOutput_->availableMetadataObjectTypes();
    // Reads are narrowed to QR codes only when the output offers that type. Otherwise its types
    // are left as they were, and the delivery callback filters on type anyway.
    if (std::find(available.begin(), available.end(), sys::kMetadataObjectTypeQRCode) != available.end())
        metadataOutput_->setMetadataObjectTypes({sys::kMetadataObjectTypeQRCode});
    previewLayer_->setVideoGravity(sys::CaptureVideoPreviewLayer::kGravityResizeAspectFill);
    const auto bounds = view()->bounds();
    // Sized to the root view's bounds at build time. orientationDidChange later resizes it to the
    // whole screen.
    previewLayer_->setFrame({0, 0, bounds.width(), bounds.height()});
    if (previewLayer_->isVideoOrientationSupported())
        previewLayer_->setVideoOrientation(
            videoOrientationFromInterfaceOrientation(static_cast<int>(ui::Screen::main().orientation())));
}

void ScanletViewController::setupUIComponentsWithCancelButtonTitle(const std::string& title) {
    auto root = view();
    cameraView_ = std::make_shared<ScanletView>();
    cameraView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    cameraView_->setClipsToBounds(true);
    cameraView_->setDelegate(std::static_pointer_cast<ScanletViewDelegate>(sharedAs<ScanletViewController>()));
    cameraView_->setAccessibilityIdentifier("cameraView");
    root->addSubview(cameraView_);

    // The button is hidden and constrained to zero height. The camera view's bottom is tied to the
    // button's top, so the camera view reaches the root's bottom edge.
    cancelButton_ = std::make_shared<ui::Button>(ui::ButtonType::System);
    cancelButton_->setHidden(true);
    cancelButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    cancelButton_->setTitle(title, ui::ControlStateNormal);
    cancelButton_->setTitleColor(ui::Color::gray(), ui::ControlStateHighlighted);
    cancelButton_->addTarget(sharedAs<ScanletViewController>(), &ScanletViewController::cancelAction,
                             ui::ControlEventTouchUpInside);
    root->addSubview(cancelButton_);

    lblTip_ = std::make_shared<ui::Label>();
    lblTip_->setText(QZLocalizedString("ScanletViewController_note"));
    lblTip_->setTextColor(ui::Color::white());
    lblTip_->setFont(ui::Font::systemFont(13));
    lblTip_->setTextAlignment(ui::TextAlignment::Center);
    lblTip_->setAccessibilityIdentifier("lblTip");
    root->addSubview(lblTip_);

    const char* marks[] = {"边框1", "边框2", "边框3", "边框4"};
    std::shared_ptr<ui::ImageView>* views[] = {&img1_, &img2_, &img3_, &img4_};
    // Creates the four corner mark images in order, so img1_ to img4_ match marks[0] to marks[3].
    // The accessibility identifiers are img1 to img4.
    for (int i = 0; i < 4; ++i) {
        *views[i] = std::make_shared<ui::ImageView>(image(marks[i]));
        (*views[i])->setAccessibilityIdentifier("img" + std::to_string(i + 1));
        root->addSubview(*views[i]);
    }
    imgLine_ = std::make_shared<ui::ImageView>(image("扫描线"));
    imgLine_->setAccessibilityIdentifier("imgLine");
    root->addSubview(imgLine_);

    // Places the marks and the tip for the current screen. This has to run after all four marks
    // and the label exist, since it sets their frames directly.
    viewWillTransitionToSize(ui::Screen::main().bounds().size);
}

void ScanletViewController::setupAutoLayoutConstraints() {
    auto root = view();
    auto cancel = cancelButton_;
    cameraView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().left().right().equalTo(root);
        make.bottom().equalTo(cancel->topAnchor());
    });
    cancelButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.height().equalTo(0);
        make.bottom().equalTo(root);
        make.left().equalTo(root).offset(20);
        make.right().equalTo(root).offset(-20);
    });
    // Constraints for the switch button are set only when that member holds a button.
    if (switchCameraButton_) {
        switchCameraButton_->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().right().equalTo(root);
            make.height().equalTo(50);
            make.width().equalTo(70);
        });
    }
}

// ---- class operations -------------------------------------------------------

bool ScanletViewController::isAvailable() {
    // Checks with a throwaway session, so the page's own capture objects are untouched.
    auto device = sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo);
    if (!device) return false;
    std::string error;
    auto input = sys::CaptureDeviceInput::deviceInputWithDevice(device, &error);
    if (!input) return false;
    auto session = std::make_shared<sys::CaptureSession>();
    auto output = std::make_shared<sys::CaptureMetadataOutput>();
    // The output is attached to a session that has the camera input before its types are read, the
    // same order configureDefaultComponents uses.
    session->addInput(input);
    session->addOutput(output);
    const auto types = output->availableMetadataObjectTypes();
    return std::find(types.begin(), types.end(), sys::kMetadataObjectTypeQRCode) != types.end();
}

int ScanletViewController::videoOrientationFromInterfaceOrientation(int orientation) {
    // Values 1 to 4 pass through unchanged, and anything else becomes 2. For example, 0 gives 2
    // and 3 gives 3.
    return orientation >= 1 && orientation <= 4 ? orientation : 2;
}

// ---- life cycle -------------------------------------------------------------

void ScanletViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    backToViewButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    backToViewButton_->setFrame({10, isTallScreen() ? 38.0 : 18.0, 50, 50});
    backToViewButton_->setAccessibilityIdentifier("backToViewButton");
    // Fires on touch-down, not touch-up, and pops the page without calling the completion or the
    // delegate.
    backToViewButton_->addTarget(sharedAs<ScanletViewController>(), &ScanletViewController::backToLastViewController,
                                 ui::ControlEventTouchDown);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{20, 20, 15, 15});
    if (auto cancel = image("cancel")) icon->setImage(cancel->withRenderingMode(ui::Image::RenderingMode::AlwaysTemplate));
    icon->setTintColor(ui::Color::white());
    icon->setUserInteractionEnabled(false);
    icon->setBackgroundColor(ui::Color::clear());
    backToViewButton_->addSubview(icon);
    view()->addSubview(backToViewButton_);
    // Raised so views added earlier in the build never cover it. viewWillAppear raises it again.
    view()->bringSubviewToFront(backToViewButton_);

    // The observer block holds the page weakly, so the notification center does not keep a page
    // alive after it has been popped.
    std::weak_ptr<ScanletViewController> weak = sharedAs<ScanletViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::Application::DidChangeStatusBarFrameNotification,
        [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->orientationDidChange(n);
        });
}

void ScanletViewController::viewWillAppear(bool animated) {
    auto navigation = navigationController();
    if (navigation) {
        // The bar's state is saved before it is changed below, so viewWillDisappear can restore
        // exactly what the opener had.
        navigationBarWasHidden_ = navigation->isNavigationBarHidden();
        navigationBarColor_ = navigation->navigationBar()->backgroundColor();
    }
    ui::ViewController::viewWillAppear(animated);
    if (navigation) {
        navigation->navigationBar()->setBackgroundColor(ui::Color::black());
        navigation->setNavigationBarHidden(true, false);
    }
    view()->bringSubviewToFront(backToViewButton_);
    const auto status = sys::CaptureDevice::authorizationStatusForMediaType(sys::kMediaTypeVideo);
    // Checked on every appearance, so a refused camera shows the dialog each time. The page still
    // appears and scans nothing.
    if (status == sys::CaptureAuthorizationStatus::Restricted || status == sys::CaptureAuthorizationStatus::Denied)
        UIUtils::dialogWithTitle(QZLocalizedString("ScanletViewController_alertView_title"),
                                 QZLocalizedString("ScanletViewController_alertView_message"));
}

void ScanletViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Sweeps once now. startScanning's timer repeats the sweep every kScanSeconds after that.
    scanAnimate();
    startScanning();
}

void ScanletViewController::viewWillDisappear(bool animated) {
    if (auto navigation = navigationController()) {
        // Restores the saved hidden state and colour before the session and timer stop.
        navigation->setNavigationBarHidden(navigationBarWasHidden_, false);
        navigation->navigationBar()->setBackgroundColor(navigationBarColor_);
    }
    stopScanning();
    ui::ViewController::viewWillDisappear(animated);
}

void ScanletViewController::viewWillTransitionToSize(ui::Size size) {
    // Worked example for a 375 by 667 screen: x1 = 67.5, x2 = 307.5 - 16 = 291.5, y1 = 213.5 - 80
    // = 133.5, y3 = 453.5 - 96 = 357.5. The 16 by 16 marks therefore sit inside the window's
    // corners, and the tip starts at y 378.5.
    const double x1 = (size.width - ScanletView::kWindowSide) / 2;
    const double x2 = (size.width + ScanletView::kWindowSide) / 2 - 16;
    const double y1 = (size.height - ScanletView::kWindowSide) / 2 - ScanletView::kWindowLift;
    const double y3 = (size.height + ScanletView::kWindowSide) / 2 - 16 - ScanletView::kWindowLift;
    img1_->setFrame({x1, y1, 16, 16});
    img2_->setFrame({x2, y1, 16, 16});
    img3_->setFrame({x1, y3, 16, 16});
    img4_->setFrame({x2, y3, 16, 16});
    lblTip_->setFrame({x1, y3 + 16 + 5, ScanletView::kWindowSide, 20});
    // Hidden until the next sweep, which places it at the window's new top.
    imgLine_->setHidden(true);
}

void ScanletViewController::orientationDidChange(const foundation::Notification&) {
    // Redrawing the camera view recomputes its scan window and strips and reports the window to
    // its delegate.
    cameraView_->setNeedsDisplay();
    cameraView_->setNeedsLayout();
    if (!previewLayer_) return;
    previewLayer_->setFrame(ui::Screen::main().bounds());
    if (previewLayer_->isVideoOrientationSupported())
        previewLayer_->setVideoOrientation(
            videoOrientationFromInterfaceOrientation(static_cast<int>(ui::Screen::main().orientation())));
}

// ---- scanning ---------------------------------------------------------------

void ScanletViewController::scanAnimate() {
    // Forces layout first, so innerViewRect reflects the current size before the line is placed on
    // it.
    cameraView_->layoutIfNeeded();
    const double width = ui::Screen::main().bounds().width();
    const ui::Rect window = cameraView_->innerViewRect();
    // The line is 340 points wide, which is 50 points more than the 240-point window on each side.
    // On a 375-point screen x is 67.5 - 50 = 17.5.
    const double x = (width - ScanletView::kWindowSide) / 2 - 50;
    imgLine_->setHidden(false);
    imgLine_->setFrame({x, window.y(), 340, 12});
    std::weak_ptr<ui::ImageView> line = imgLine_;
    // The sweep ends 6 points above the window's bottom edge, at window.y + 234.
    const double endY = window.y() + ScanletView::kWindowSide - 6;
    // Each call snaps the line back to the window's top and animates it down over kScanSeconds.
    // The block holds the line weakly, so it does nothing once the view is gone.
    ui::View::animate(kScanSeconds, [line, x, endY] {
        if (auto l = line.lock()) l->setFrame({x, endY, 340, 12});
    });
}

void ScanletViewController::startScanning() {
    if (session_ && !session_->isRunning()) session_->startRunning();
    // Any earlier timer is invalidated first, so repeated calls never leave two timers sweeping.
    if (timerScan_) timerScan_->invalidate();
    timerScan_.reset();
    std::weak_ptr<ScanletViewController> weak = sharedAs<ScanletViewController>();
    // Repeats every kScanSeconds (2 seconds) and holds the page weakly, so the page's destructor
    // can run and invalidate it.
    timerScan_ = dispatch::Timer::scheduled(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kScanSeconds)), true,
        [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) self->scanAnimate();
        });
}

void ScanletViewController::stopScanning() {
    if (session_ && session_->isRunning()) session_->stopRunning();
    if (timerScan_) timerScan_->invalidate();
    timerScan_.reset();
}

void ScanletViewController::captureOutputDidOutputMetadataObjects(
    sys::CaptureMetadataOutput&, const std::vector<std::shared_ptr<sys::MetadataObject>>& objects) {
    for (const auto& object : objects) {
        // Skips empty entries and anything that is not a machine-readable QR code.
        if (!object || object->kind != sys::MetadataObject::Kind::MachineReadableCode ||
            object->type != sys::kMetadataObjectTypeQRCode)
            continue;
        // A code without a string value is delivered as an empty text.
        const std::string text = object->stringValue.value_or(std::string());
        // Scanning stops before delivery, so neither a second read nor the timer reaches the page
        // while the opener handles this one.
        stopScanning();
        deliverResult(text);
        // Only the first QR code in a batch is delivered.
        return;
    }
}

void ScanletViewController::deliverResult(const std::string& text) {
    // keep holds a reference until this method returns, so the delegate call below still has a
    // live page even if the completion pops it.
    auto keep = shared_from_this();  // the completion usually pops this page
    QZLOGF("scan screen: read a QR code of %zu characters", text.size());
    if (completionBlock_) {
        // The beep plays only when a completion block is set.
        if (beepPlayer_) beepPlayer_->play();
        // The block is copied before the call, so a completion that replaces completionBlock_ does
        // not destroy the function that is running.
        auto completion = completionBlock_;
        completion(text);
    }
    // The opener is held as a plain object. The cast fails and the call is skipped when the opener
    // does not derive from ScanletDelegate or does not answer the call.
    if (auto reader = std::dynamic_pointer_cast<ScanletDelegate>(delegate()); reader && reader->respondsToDidScanResult())
        reader->readerDidScanResult(*this, text);
}

// ---- actions ----------------------------------------------------------------

void ScanletViewController::cancelAction(ui::Control&) {
    auto keep = shared_from_this();
    stopScanning();
    if (completionBlock_) {
        auto completion = completionBlock_;
        // Cancelling passes an empty optional to the completion and plays no beep.
        completion(std::nullopt);
    }
    if (auto reader = std::dynamic_pointer_cast<ScanletDelegate>(delegate()); reader && reader->respondsToReaderDidCancel())
        reader->readerDidCancel(*this);
}

void ScanletViewController::backToLastViewController(ui::Control&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ScanletViewController::switchCameraAction(ui::Control&) { switchDeviceInput(); }

void ScanletViewController::switchDeviceInput() {
    // Switching needs a front input, a session, and a current input to swap.
    if (!frontDeviceInput_ || !session_ || session_->inputs().empty()) return;
    session_->beginConfiguration();
    auto current = session_->inputs().front();
    session_->removeInput(current);
    const bool wasFront = current->device() && current->device()->position() == sys::CaptureDevicePosition::Front;
    // Toggles between the two inputs. If the current camera faces front, the default input goes
    // back in; otherwise the front input replaces it.
    session_->addInput(wasFront ? defaultDeviceInput_ : frontDeviceInput_);
    // The remove and add are applied together at commit, between begin and commit.
    session_->commitConfiguration();
}

void ScanletViewController::clickRightBarButton(ui::Control&) {
    std::weak_ptr<ScanletViewController> weak = sharedAs<ScanletViewController>();
    // The callback holds the page weakly, so a picker finishing after the page has gone does
    // nothing.
    sys::PhotoAlbum::shared().presentPicker([weak](std::shared_ptr<ui::Image> picked) {
        auto self = weak.lock();
        if (!self || !picked) return;
        auto messages = sys::PhotoAlbum::qrCodeMessages(*picked);
        if (messages.empty()) return;  // no QR code in the picture: nothing happens
        // Only the first QR message found in the picture is delivered, through the same path as a
        // camera read.
        self->deliverResult(messages.front());
    });
}
