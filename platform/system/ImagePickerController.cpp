/*
 * Runs a picture-taking screen whose state lives in step_. viewDidLoad builds the preview, crop
 * frame, notice label and four buttons once, and showStep is the single place that hides, shows
 * and enables them for the current step. viewWillAppear starts either the capture session or the
 * album picker according to sourceType_. The shutter, the album callback, Retake, Use Photo and
 * Cancel then move step_ between Capture, Confirm, NoAccess, Album and Done. taken_ carries the
 * picture from the confirm step to finish, which hands the original and, with editing allowed, its
 * centre square to the delegate.
 */
#include "platform/system/ImagePickerController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/system/Camera.h"
#include "platform/system/CaptureDevice.h"
#include "platform/system/CaptureSession.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace sys {

using ui::Button;
using ui::Color;
using ui::Image;
using ui::Rect;
using ui::Size;
using ui::View;

namespace {

constexpr double kTopBarHeight = 44;
constexpr double kBottomBarHeight = 120;
constexpr double kShutterSide = 66;

// Where a picture of `size` shows whole and centred in `box`.
Rect fitted(Size size, const Rect& box) {
    // A picture with no area cannot be scaled, so the whole box is returned instead of dividing by
    // zero.
    if (size.width <= 0 || size.height <= 0) return box;
    // The smaller ratio makes the picture fit both ways: a 400x300 picture in a 200x200 box scales
    // by 0.5 to 200x150 and is placed 25 points down, leaving equal bars above and below.
    const double scale = std::min(box.width() / size.width, box.height() / size.height);
    const double w = size.width * scale, h = size.height * scale;
    return {box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h};
}

// The centre square of a picture: what the editing keeps.
std::shared_ptr<Image> centreSquare(const Image& picture) {
    const Size size = picture.size();
    // The side is the shorter edge; a picture without area yields nullptr, and finish then adds no
    // edited picture.
    const double side = std::min(size.width, size.height);
    if (side <= 0) return nullptr;
    return ui::drawImage({side, side}, picture.scale(), [&](ui::GraphicsContext& context) {
        // Drawing the whole picture shifted by half the excess crops it to the middle: a 400x300
        // picture gives a side of 300 and an x offset of -50, so columns 50 to 350 are kept.
        context.drawImage(picture, {-(size.width - side) / 2, -(size.height - side) / 2, size.width, size.height});
    });
}

}  // namespace

// The camera's picture (the preview layer's contents, which the session sets)
// or the picture taken, shown whole.
class ImagePickerController::PreviewView : public View {
public:
    // Set once by startCamera; its contents are read on every draw, so the preview always shows
    // the frame the session last put there.
    std::shared_ptr<CaptureVideoPreviewLayer> camera;
    // Set by showStep to taken_ while confirming and cleared otherwise; when set it wins over the
    // camera's picture.
    std::shared_ptr<Image> still;

    std::shared_ptr<Image> picture() const {
        if (still) return still;
        return camera ? camera->contents() : nullptr;
    }
    void draw(const Rect& rect) override {
        auto shown = picture();
        auto* context = ui::currentGraphicsContext();
        // Without a picture or a current graphics context nothing is drawn, and the black
        // background shows.
        if (shown && context) context->drawImage(*shown, fitted(shown->size(), rect));
    }
    void describe(std::vector<std::string>& out) const override {
        if (auto shown = picture()) out.push_back("picture=" + shown->description());
        View::describe(out);
    }
};

ImagePickerController::ImagePickerController() = default;

// Stopping here as well stops a session that is still running when the controller is destroyed
// without having disappeared.
ImagePickerController::~ImagePickerController() { stopCamera(); }

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    // Only the camera depends on the device: it needs a camera reported by the shared camera and
    // also a default video device.
    if (type == SourceType::PhotoLibrary) return true;
    return Camera::shared().hasCameras() &&
           CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo) != nullptr;
}

void ImagePickerController::setSourceType(SourceType type) {
    if (!isSourceTypeAvailable(type)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "image picker: that source is not available");
        return;
    }
    sourceType_ = type;
}

std::shared_ptr<Button> ImagePickerController::makeButton(const std::string& title, const char* id,
                                                          void (ImagePickerController::*action)()) {
    auto button = std::make_shared<Button>(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(Color::white(), ui::ControlStateNormal);
    button->setTitleColor(Color::gray(), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(18));
    button->setAccessibilityIdentifier(id);
    // The closure holds the controller only weakly and calls the given member action through it,
    // so a press after the controller is gone does nothing.
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    button->addTarget(std::static_pointer_cast<const void>(sharedAs<ImagePickerController>()),
                      [weak, action](ui::Control&) {
                          if (auto self = weak.lock()) ((*self).*action)();
                      },
                      ui::ControlEventTouchUpInside);
    // Every button goes into the bottom bar, so bottomBar_ must exist before makeButton is called,
    // as viewDidLoad ensures.
    bottomBar_->addSubview(button);
    return button;
}

void ImagePickerController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::black());

    preview_ = std::make_shared<PreviewView>();
    preview_->setBackgroundColor(Color::black());
    preview_->setClipsToBounds(true);
    preview_->setAccessibilityIdentifier(kPreviewId);
    root->addSubview(preview_);

    // The crop frame and the notice label are subviews of the preview, so viewDidLayoutSubviews
    // gives their frames in the preview's coordinates.
    cropFrame_ = std::make_shared<View>();
    cropFrame_->layer()->setBorderWidth(1);
    cropFrame_->layer()->setBorderColor(Color::white());
    cropFrame_->setUserInteractionEnabled(false);
    cropFrame_->setAccessibilityIdentifier(kCropFrameId);
    preview_->addSubview(cropFrame_);

    noAccessLabel_ = std::make_shared<ui::Label>();
    noAccessLabel_->setText("This app does not have access to your camera.\nYou can allow it in Settings, Privacy, Camera.");
    noAccessLabel_->setTextColor(Color::white());
    noAccessLabel_->setFont(ui::Font::systemFont(15));
    noAccessLabel_->setTextAlignment(ui::TextAlignment::Center);
    noAccessLabel_->setNumberOfLines(0);
    noAccessLabel_->setAccessibilityIdentifier(kNoAccessLabelId);
    preview_->addSubview(noAccessLabel_);

    topBar_ = std::make_shared<View>();
    topBar_->setBackgroundColor(Color::black());
    root->addSubview(topBar_);
    bottomBar_ = std::make_shared<View>();
    bottomBar_->setBackgroundColor(Color::black());
    root->addSubview(bottomBar_);

    // Cancel and Retake get the same frame; showStep always hides one of them while it shows the
    // other.
    cancelButton_ = makeButton("Cancel", kCancelButtonId, &ImagePickerController::cancel);
    retakeButton_ = makeButton("Retake", kRetakeButtonId, &ImagePickerController::retake);
    usePhotoButton_ = makeButton("Use Photo", kUsePhotoButtonId, &ImagePickerController::usePhoto);
    shutterButton_ = makeButton("", kShutterButtonId, &ImagePickerController::takePicture);
    shutterButton_->setAccessibilityLabel("Take Picture");
    shutterButton_->setBackgroundColor(Color::white());
    shutterButton_->layer()->setCornerRadius(kShutterSide / 2);
    shutterButton_->layer()->setBorderWidth(5);
    shutterButton_->layer()->setBorderColor(Color::lightGray());
    // A step set before the view loaded was only stored (showStep returns early then), so it is
    // applied to the new views here.
    showStep(step_);
}

void ImagePickerController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    const double w = b.width(), h = b.height();
    topBar_->setFrame({0, 0, w, kTopBarHeight});
    bottomBar_->setFrame({0, h - kBottomBarHeight, w, kBottomBarHeight});
    // The preview takes the height left between the bars, clamped at zero when the view is shorter
    // than the 164 points the bars need.
    preview_->setFrame({0, kTopBarHeight, w, std::max(0.0, h - kTopBarHeight - kBottomBarHeight)});
    // Buttons are 40 points high and centred in the 120-point bar, so row is 40.
    const double row = (kBottomBarHeight - 40) / 2;
    cancelButton_->setFrame({12, row, 80, 40});
    retakeButton_->setFrame({12, row, 80, 40});
    usePhotoButton_->setFrame({w - 12 - 100, row, 100, 40});
    shutterButton_->setFrame({(w - kShutterSide) / 2, (kBottomBarHeight - kShutterSide) / 2, kShutterSide, kShutterSide});
    const Rect area = preview_->bounds();
    noAccessLabel_->setFrame({24, area.height() / 2 - 50, std::max(0.0, w - 48), 100});
    // The crop frame marks the square centreSquare keeps, inside the picture's fitted rectangle: a
    // 400x300 picture in a 320x400 area fits as 320x240 and gets a 240-point square in its middle.
    if (taken_) {
        const Rect shown = fitted(taken_->size(), area);
        const double side = std::min(shown.width(), shown.height());
        cropFrame_->setFrame({shown.midX() - side / 2, shown.midY() - side / 2, side, side});
    }
}

void ImagePickerController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Confirm, Album and Done survive a reappearance untouched; only Capture and NoAccess restart
    // the source, so a refused camera is checked again each time the view appears.
    if (step_ == Step::Done || step_ == Step::Confirm || step_ == Step::Album) return;
    if (sourceType_ == SourceType::Camera) {
        startCamera();
        return;
    }
    startAlbum();
}

void ImagePickerController::startAlbum() {
    // Album is set before presenting, so the callback below acts only while no Cancel or other
    // step has replaced it.
    showStep(Step::Album);
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    PhotoAlbum::shared().presentPicker([weak](std::shared_ptr<Image> picked) {
        auto self = weak.lock();
        if (!self || self->step_ != Step::Album) return;
        // A null picture is handled as Cancel, which also tells the album to cancel because the
        // step is still Album.
        if (!picked) {
            self->cancel();
        } else if (self->allowsEditing_) {
            self->taken_ = std::move(picked);
            self->showStep(Step::Confirm);
        } else {
            self->finish(picked);
        }
    });
}

void ImagePickerController::viewWillDisappear(bool animated) {
    stopCamera();
    ui::ViewController::viewWillDisappear(animated);
}

void ImagePickerController::startCamera() {
    // The session, its input and the preview layer are made once and reused on later appearances
    // and retakes.
    if (!session_) {
        session_ = std::make_shared<CaptureSession>();
        if (auto device = CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo))
            if (auto input = CaptureDeviceInput::deviceInputWithDevice(device)) session_->addInput(input);
        previewLayer_ = CaptureVideoPreviewLayer::layerWithSession(session_);
        previewLayer_->setVideoGravity(CaptureVideoPreviewLayer::kGravityResizeAspectFill);
        preview_->camera = previewLayer_;
    }
    session_->startRunning();  // asks for camera use when undecided
    const bool allowed =
        Camera::shared().authorizationStatus() == CaptureAuthorizationStatus::Authorized;
    if (allowed && !session_->hasCameraInput())  // allowed only now: the input can be made
        if (auto device = CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo))
            if (auto input = CaptureDeviceInput::deviceInputWithDevice(device)) session_->addInput(input);
    // A refusal or a missing video device both end in NoAccess with the session stopped, where
    // only Cancel is shown.
    if (!allowed || !session_->hasCameraInput()) {
        PLATFORM_LOG(foundation::LogLevel::Info, "image picker: camera use is not allowed");
        session_->stopRunning();
        showStep(Step::NoAccess);
        return;
    }
    showStep(Step::Capture);
}

void ImagePickerController::stopCamera() {
    if (session_) session_->stopRunning();
}

void ImagePickerController::showStep(Step step) {
    step_ = step;
    if (!isViewLoaded()) return;
    // confirming also holds in Done after an edited picture was chosen, so the final screen keeps
    // the picture and crop frame with Retake and Use Photo, all of them disabled.
    const bool confirming = step == Step::Confirm || (step == Step::Done && taken_ && allowsEditing_);
    cancelButton_->setHidden(confirming);
    shutterButton_->setHidden(step != Step::Capture);
    retakeButton_->setHidden(!confirming);
    usePhotoButton_->setHidden(!confirming);
    noAccessLabel_->setHidden(step != Step::NoAccess);
    cropFrame_->setHidden(!(confirming && allowsEditing_));
    preview_->still = confirming ? taken_ : nullptr;
    // Done disables every button, so late taps cannot lead to a second result.
    for (const auto& button : {cancelButton_, shutterButton_, retakeButton_, usePhotoButton_})
        button->setEnabled(step != Step::Done);
    // A new layout places the crop frame for the current taken_.
    view()->setNeedsLayout();
}

void ImagePickerController::takePicture() {
    if (step_ != Step::Capture) return;
    auto picture = previewLayer_ ? previewLayer_->contents() : nullptr;
    if (!picture) {
        PLATFORM_LOG(foundation::LogLevel::Info, "image picker: the camera has shown nothing yet");
        return;
    }
    // Without editing the picture goes straight to finish; with editing the camera is stopped so
    // the confirm step shows a still while the session is idle.
    if (!allowsEditing_) {
        finish(picture);
        return;
    }
    stopCamera();
    taken_ = std::move(picture);
    showStep(Step::Confirm);
}

void ImagePickerController::retake() {
    if (step_ != Step::Confirm) return;
    // Cleared first because finish keeps an existing taken_; otherwise the old picture would
    // survive a retake.
    taken_ = nullptr;
    if (sourceType_ == SourceType::Camera) {
        startCamera();
    } else {
        startAlbum();
    }
}

void ImagePickerController::usePhoto() {
    if (step_ == Step::Confirm) finish(taken_);
}

void ImagePickerController::cancel() {
    // A second Cancel, or one after finish, is ignored.
    if (step_ == Step::Done) return;
    // Read before showStep replaces step_ with Done.
    const bool album = step_ == Step::Album;
    stopCamera();
    taken_ = nullptr;
    showStep(Step::Done);
    // Telling the album after step_ is Done means any callback this triggers finds a step other
    // than Album and returns.
    if (album) PhotoAlbum::shared().cancel();
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::finish(const std::shared_ptr<Image>& picture) {
    stopCamera();
    // Keeps the picture of the confirm step, otherwise records this one, so takenPicture still
    // returns it after Done.
    if (!taken_) taken_ = picture;
    showStep(Step::Done);  // the picture goes once
    // The original is always present; the edited entry is added only with editing allowed and a
    // picture with area.
    ImagePickerInfo info{{kImagePickerControllerOriginalImage, picture}};
    if (allowsEditing_)
        if (auto edited = centreSquare(*picture)) info[kImagePickerControllerEditedImage] = edited;
    // With no delegate left, the picture is dropped and the controller stays in Done.
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

}  // namespace sys
