// The QR scan screen: how it is built and laid out, what it does with the
// camera's deliveries, its back and cancel paths, the permission dialog and
// a device without a camera.
#include <gtest/gtest.h>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/AudioPlayer.h"
#include "platform/system/Camera.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

using Objects = std::vector<std::shared_ptr<sys::MetadataObject>>;

// Builds one detected object. The kind defaults to a machine-readable code, so only the face in
// the first-delivery test passes another kind.
std::shared_ptr<sys::MetadataObject> object(std::string type, std::string text,
                                            sys::MetadataObject::Kind kind = sys::MetadataObject::Kind::MachineReadableCode) {
    return std::make_shared<sys::MetadataObject>(sys::MetadataObject{kind, std::move(type), std::move(text)});
}

// An opener that answers both optional callbacks and records the order of events.
struct Reader : ui::Object, ScanletDelegate {
    // Must be set before the page can call back, since every callback writes through this pointer.
    // The tests point it at the fixture's events_, so delegate and completion entries land in one
    // ordered list.
    std::vector<std::string>* events = nullptr;
    // Both responds-to checks answer true, so the page is free to call each callback.
    bool respondsToDidScanResult() const override { return true; }
    void readerDidScanResult(ScanletViewController&, const std::string& result) override {
        events->push_back("delegate:" + result);
    }
    bool respondsToReaderDidCancel() const override { return true; }
    void readerDidCancel(ScanletViewController&) override { events->push_back("delegate:cancel"); }
};

class ScanletTest : public test::LumenhallTest {
protected:
    // The page is released before its navigation controller and window, and the shared instances
    // are reset only after the UI is gone.
    void TearDown() override {
        page_.reset();
        navigation_.reset();
        window_.reset();
        foundation::SharedInstances::resetAll();
        LumenhallTest::TearDown();
    }

    // Kept apart from open() so a test can style the navigation bar before the page is pushed.
    void showNavigation() {
        navigation_ = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window_ = test::uitest::showInWindow(navigation_);
    }
    // A page pushed on a navigation controller over a plain screen, appeared.
    void open() {
        // A navigation made earlier is reused, which the back-button test relies on to check that
        // the bar is restored.
        if (!navigation_) showNavigation();
        page_ = ScanletViewController::create();
        // The completion records every call, with "completion:nil" for an empty result, so a test
        // can check both order and content.
        page_->setCompletionWithBlock([this](const std::optional<std::string>& r) {
            events_.push_back(r ? "completion:" + *r : "completion:nil");
        });
        navigation_->pushViewController(page_, true);
        // Half a second lets the animated push finish and the page appear; the camera session and
        // scan timer checked later are running by then.
        test::uitest::advance(0.5);
    }
    bool onTop() const { return navigation_->topViewController() == page_; }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ScanletViewController> page_;
    std::vector<std::string> events_;
};

TEST_F(ScanletTest, APhoneScreenGivesTheWindowMarksTipAndLineAsListed) {
    open();
    // On the 375 by 667 screen the 240-point window is centred across: (375 - 240) / 2 = 67.5. Its
    // right edge is therefore at 307.5 and its bottom at 133.5 + 240 = 373.5.
    EXPECT_EQ(page_->cameraView()->innerViewRect(), (ui::Rect{67.5, 133.5, 240, 240}));
    EXPECT_EQ(page_->img1()->frame(), (ui::Rect{67.5, 133.5, 16, 16}));
    // Each 16-point mark sits inside a corner: 307.5 - 16 = 291.5 across and 373.5 - 16 = 357.5
    // down.
    EXPECT_EQ(page_->img2()->frame(), (ui::Rect{291.5, 133.5, 16, 16}));
    EXPECT_EQ(page_->img3()->frame(), (ui::Rect{67.5, 357.5, 16, 16}));
    EXPECT_EQ(page_->img4()->frame(), (ui::Rect{291.5, 357.5, 16, 16}));
    // The tip starts 5 points below the window, at 373.5 + 5 = 378.5, and is as wide as the
    // window.
    EXPECT_EQ(page_->lblTip()->frame(), (ui::Rect{67.5, 378.5, 240, 20}));
    // The strips dim everything around the window and do not overlap.
    auto pathBounds = [](const std::shared_ptr<ui::ShapeLayer>& l) { return l->path().bounds(); };
    EXPECT_EQ(pathBounds(page_->cameraView()->layerTop()), (ui::Rect{0, 0, 375, 133.5}));
    EXPECT_EQ(pathBounds(page_->cameraView()->layerLeft()), (ui::Rect{0, 133.5, 67.5, 667}));
    EXPECT_EQ(pathBounds(page_->cameraView()->layerRight()), (ui::Rect{307.5, 133.5, 375, 667}));
    // The bottom strip runs from the window's bottom edge to the screen's: 373.5 + 293.5 = 667.
    EXPECT_EQ(pathBounds(page_->cameraView()->layerBottom()), (ui::Rect{67.5, 373.5, 240, 293.5}));
    // The page fills the screen; the cancel button has no height.
    EXPECT_EQ(page_->cameraView()->frame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_EQ(page_->cancelButton()->frame().height(), 0);
    EXPECT_TRUE(page_->cancelButton()->isHidden());
    // The scan line sweeps from the window's top to 6 points above its bottom, 50 points over each side.
    page_->scanAnimate();
    EXPECT_FALSE(page_->imgLine()->isHidden());
    test::uitest::advance(2.0);
    // After two seconds the 12-point line sits at 373.5 - 6 = 367.5, starting at 67.5 - 50 = 17.5
    // and spanning 240 + 100 = 340.
    EXPECT_EQ(page_->imgLine()->frame(), (ui::Rect{17.5, 367.5, 340, 12}));
    // A size change hides the line until the next tick shows it again.
    page_->viewWillTransitionToSize({375, 667});
    EXPECT_TRUE(page_->imgLine()->isHidden());
    test::uitest::advance(2.0);
    EXPECT_FALSE(page_->imgLine()->isHidden());
}

TEST_F(ScanletTest, TheBackButtonSitsLowerOnTallScreens) {
    const struct {
        ui::Size screen;
        double top;
    } cases[] = {{{375, 812}, 38}, {{414, 896}, 38}, {{375, 667}, 18}, {{414, 736}, 18}, {{768, 1024}, 18}};
    // Only the 812 and 896 heights move the button down to 38; 667, 736 and the 1024-point tablet
    // keep 18. Each page is created but never shown, so the frame is already set at creation.
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        auto page = ScanletViewController::create();
        EXPECT_EQ(page->backToViewButton()->frame(), (ui::Rect{10, c.top, 50, 50})) << c.screen.width;
    }
}

TEST_F(ScanletTest, TheFirstQrObjectOfADeliveryIsReadOnceWithABeep) {
    open();
    ASSERT_TRUE(page_->session()->isRunning());
    ASSERT_TRUE(page_->timerScan());
    // One delivery holds a face, an EAN-13 code and two QR codes. Only a QR object of the
    // machine-readable kind counts, and the first one ends the scan, so "second" is never
    // reported.
    page_->captureOutputDidOutputMetadataObjects(
        *page_->metadataOutput(),
        {object("face", "", sys::MetadataObject::Kind::Face), object("org.gs1.EAN-13", "4006381333931"),
         object(sys::kMetadataObjectTypeQRCode, "first"), object(sys::kMetadataObjectTypeQRCode, "second")});
    EXPECT_EQ(events_, (std::vector<std::string>{"completion:first"}));
    // The beep is played once, together with the completion.
    EXPECT_EQ(sys::AudioPlayer::playedSounds(), (std::vector<std::string>{"beep"}));
    EXPECT_FALSE(page_->session()->isRunning());  // scanning stops at the read
    EXPECT_FALSE(page_->timerScan());
    EXPECT_TRUE(onTop());  // the opener pops it, not the page
}

TEST_F(ScanletTest, ACodeShownToTheCameraReachesTheCompletion) {
    open();
    ASSERT_TRUE(sys::QrImage::writePng("through the camera", root() / "code.png", 4));
    // showImage reports how many running sessions received the picture; 1 means the page's session
    // was live.
    EXPECT_EQ(sys::Camera::shared().showImage(root() / "code.png").sessions, 1u);
    // The camera's delivery arrives later through the main loop, hence the wait before checking
    // events.
    ASSERT_TRUE(runUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"completion:through the camera"}));
    ASSERT_TRUE(page_->previewLayer()->contents());  // the picture shows beneath the window
}

TEST_F(ScanletTest, WithoutACompletionThereIsNoBeepButTheDelegateHearsTheText) {
    open();
    // With no completion set, no beep is played, though the delegate still receives the text.
    page_->setCompletionWithBlock(nullptr);
    auto reader = std::make_shared<Reader>();
    reader->events = &events_;
    page_->setDelegate(reader);
    page_->captureOutputDidOutputMetadataObjects(*page_->metadataOutput(), {object(sys::kMetadataObjectTypeQRCode, "t")});
    EXPECT_EQ(events_, (std::vector<std::string>{"delegate:t"}));
    EXPECT_TRUE(sys::AudioPlayer::playedSounds().empty());
}

TEST_F(ScanletTest, CancelGivesNothingToTheCompletionBeforeTheDelegate) {
    open();
    auto reader = std::make_shared<Reader>();
    reader->events = &events_;
    page_->setDelegate(reader);
    page_->cancelAction(*page_->cancelButton());
    // The completion gets an empty result before the delegate hears the cancel, and the camera
    // session stops.
    EXPECT_EQ(events_, (std::vector<std::string>{"completion:nil", "delegate:cancel"}));
    EXPECT_FALSE(page_->session()->isRunning());
}

TEST_F(ScanletTest, TheBackButtonPopsOnTouchDownWithNoCallback) {
    showNavigation();
    // The bar is made visible and red before the page appears, so the checks afterwards prove the
    // page hid it and then restored both.
    navigation_->setNavigationBarHidden(false, false);
    navigation_->navigationBar()->setBackgroundColor(ui::Color::red());
    open();
    ASSERT_TRUE(navigation_->isNavigationBarHidden());
    auto reader = std::make_shared<Reader>();
    reader->events = &events_;
    page_->setDelegate(reader);
    auto button = page_->backToViewButton();
    auto b = button->bounds();
    // The touch is only begun, never ended, so the pop must happen on touch-down. The point is the
    // button's centre converted into window coordinates.
    ASSERT_TRUE(window_->touchBegan(button->convertPointTo({b.midX(), b.midY()}, window_.get()), 1));  // finger still down
    test::uitest::advance(0.5);
    EXPECT_FALSE(onTop());
    // Neither the completion nor the delegate hears the back press.
    EXPECT_TRUE(events_.empty());
    // Leaving stops the camera and puts the bar back as it was.
    EXPECT_FALSE(page_->session()->isRunning());
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(navigation_->navigationBar()->backgroundColor(), ui::Color::red());
}

TEST_F(ScanletTest, RefusedCameraUseIsToldEachTimeThePageAppears) {
    const struct {
        sys::CaptureAuthorizationStatus status;
        bool dialog;
    } cases[] = {{sys::CaptureAuthorizationStatus::NotDetermined, false},
                 {sys::CaptureAuthorizationStatus::Restricted, true},
                 {sys::CaptureAuthorizationStatus::Denied, true},
                 {sys::CaptureAuthorizationStatus::Authorized, false}};
    // Restricted and Denied show the dialog and set the database's error flag; NotDetermined and
    // Authorized do neither.
    for (const auto& c : cases) {
        sys::Camera::shared().setAuthorizationStatus(c.status);
        open();
        EXPECT_EQ(QZDatabaseOperation::sharedInstance().isShowTheError(), c.dialog) << int(c.status);
        if (c.dialog) {
            EXPECT_TRUE(window_->rootViewController()->presentedViewController()) << int(c.status);
            // The page stays and reads nothing.
            EXPECT_TRUE(onTop());
            // showObjects returns how many sessions got the objects; zero means the refused page
            // runs no capture.
            EXPECT_EQ(sys::Camera::shared().showObjects({object(sys::kMetadataObjectTypeQRCode, "x")}), 0u);
        }
        // TearDown and then SetUp between cases, so each status starts on a fresh fixture; the
        // runner's own TearDown still follows the loop.
        TearDown();
        SetUp();
    }
}

TEST_F(ScanletTest, WithoutACameraThePageShowsItsWindowAndReadsNothing) {
    sys::Camera::shared().setHasCameras(false);
    open();
    // Without cameras there is no session, preview or metadata output, yet the window is laid out
    // as on a camera device.
    EXPECT_FALSE(page_->session());
    EXPECT_FALSE(page_->previewLayer());
    EXPECT_FALSE(page_->metadataOutput());
    EXPECT_EQ(page_->cameraView()->innerViewRect(), (ui::Rect{67.5, 133.5, 240, 240}));
    EXPECT_TRUE(page_->timerScan());  // the line still sweeps
    // isAvailable follows the current camera state rather than the page's, changing as soon as
    // setHasCameras does.
    EXPECT_FALSE(ScanletViewController::isAvailable());
    sys::Camera::shared().setHasCameras(true);
    EXPECT_TRUE(ScanletViewController::isAvailable());
}

TEST_F(ScanletTest, AnAlbumPictureWithACodeIsReadAndOneWithoutIsIgnored) {
    open();
    ASSERT_TRUE(sys::QrImage::writePng("from the album", root() / "code.png", 4));
    // A 64 by 64 frame of one grey value holds no code. It is encoded to PNG and written
    // atomically as blank.png.
    sys::GrayFrame blank{64, 64, std::vector<std::uint8_t>(64 * 64, 255)};
    ASSERT_TRUE(sys::QrImage::png(blank));
    // The right bar button handler opens the album; the cancel button is passed only as the
    // sender.
    page_->clickRightBarButton(*page_->cancelButton());
    auto emptyPng = *sys::QrImage::png(blank);
    std::string bytes(emptyPng.begin(), emptyPng.end());
    ASSERT_TRUE(foundation::files::writeFileAtomic(root() / "blank.png", bytes));
    EXPECT_TRUE(sys::PhotoAlbum::shared().pick(root() / "blank.png"));
    // The blank picture is picked but produces no callback, and the album has to be opened again
    // for the next pick.
    EXPECT_TRUE(events_.empty());
    page_->clickRightBarButton(*page_->cancelButton());
    EXPECT_TRUE(sys::PhotoAlbum::shared().pick(root() / "code.png"));
    EXPECT_EQ(events_, (std::vector<std::string>{"completion:from the album"}));
    EXPECT_TRUE(page_->session()->isRunning());  // the album path leaves the camera running
}

TEST_F(ScanletTest, TheCameraSwitchesBetweenBackAndFrontInputs) {
    open();
    // A front device must exist for the switch to have a target. The first session input's device
    // position shows which camera is live, and each call flips it.
    ASSERT_TRUE(page_->frontDevice());
    auto position = [&] { return page_->session()->inputs().front()->device()->position(); };
    EXPECT_EQ(position(), sys::CaptureDevicePosition::Back);
    page_->switchDeviceInput();
    EXPECT_EQ(position(), sys::CaptureDevicePosition::Front);
    page_->switchDeviceInput();
    EXPECT_EQ(position(), sys::CaptureDevicePosition::Back);
    // The orientation mapping keeps 3 as 3, and both 0 and 7 come out as 2.
    EXPECT_EQ(ScanletViewController::videoOrientationFromInterfaceOrientation(3), 3);
    EXPECT_EQ(ScanletViewController::videoOrientationFromInterfaceOrientation(0), 2);
    EXPECT_EQ(ScanletViewController::videoOrientationFromInterfaceOrientation(7), 2);
}

}  // namespace
