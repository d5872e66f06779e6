#pragma once

// sys::ImagePickerController: the system's picture taker, presented by an
// application. With the camera as source it runs a capture session over the
// stand-in camera (sys::Camera) and shows what the camera sees; the shutter
// takes the picture shown. With editing allowed a confirm step follows (the
// picture with its square crop, "Retake" and "Use Photo"); without it the
// picture goes to the delegate at once. Where camera use is refused the
// picker says so and only Cancel works. With the photo library as source it
// shows the album's picker (sys::PhotoAlbum) when it appears.
//
// The delegate (held weakly) hears the picture or the cancel; it dismisses
// the picker. Buttons carry accessibility identifiers (kCancelButtonId ...).
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Image;
class Label;
class View;
}  // namespace sys

namespace sys {

class CaptureSession;
class CaptureVideoPreviewLayer;
class ImagePickerController;

// What a picker hands over, keyed as the platform keys it.
using ImagePickerInfo = std::map<std::string, std::shared_ptr<ui::Image>, std::less<>>;
// The picture as taken.
inline constexpr const char* kImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
// The picture as edited (its centre square); only with editing allowed.
inline constexpr const char* kImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const ImagePickerInfo& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ui::ViewController {
public:
    // Numbered as the platform numbers them.
    enum class SourceType { PhotoLibrary = 0, Camera = 1 };
    // What the picker shows.
    enum class Step {
        Capture,   // the camera's picture, shutter and Cancel
        Confirm,   // the picture taken, Retake and Use Photo
        NoAccess,  // camera use refused: a notice and Cancel
        Album,     // the album's picker is up
        Done,      // the picture went to the delegate; nothing reacts any more
    };

    static constexpr const char* kCancelButtonId = "imagePickerCancelButton";
    static constexpr const char* kShutterButtonId = "imagePickerShutterButton";
    static constexpr const char* kRetakeButtonId = "imagePickerRetakeButton";
    static constexpr const char* kUsePhotoButtonId = "imagePickerUsePhotoButton";
    static constexpr const char* kPreviewId = "imagePickerPreview";
    static constexpr const char* kNoAccessLabelId = "imagePickerNoAccessLabel";
    static constexpr const char* kCropFrameId = "imagePickerCropFrame";

    ImagePickerController();
    ~ImagePickerController() override;

    // The camera: the device has one (sys::Camera, a default video device).
    // The photo library: always.
    static bool isSourceTypeAvailable(SourceType type);

    SourceType sourceType() const { return sourceType_; }
    // A source that is not available is refused with a log line (the source stays).
    void setSourceType(SourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    Step step() const { return step_; }
    // The picture of the confirm step (nullptr otherwise).
    const std::shared_ptr<ui::Image>& takenPicture() const { return taken_; }

    // What the buttons do.
    // The picture the camera shows now; nothing (a log line) before the camera has shown one.
    void takePicture();
    void retake();
    void usePhoto();
    void cancel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    class PreviewView;
    void startCamera();
    void startAlbum();
    void stopCamera();
    void showStep(Step step);
    void finish(const std::shared_ptr<ui::Image>& picture);
    std::shared_ptr<ui::Button> makeButton(const std::string& title, const char* id, void (ImagePickerController::*action)());

    SourceType sourceType_ = SourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    Step step_ = Step::Capture;
    std::shared_ptr<ui::Image> taken_;

    std::shared_ptr<CaptureSession> session_;
    std::shared_ptr<CaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<PreviewView> preview_;
    std::shared_ptr<ui::View> topBar_, bottomBar_, cropFrame_;
    std::shared_ptr<ui::Label> noAccessLabel_;
    std::shared_ptr<ui::Button> cancelButton_, shutterButton_, retakeButton_, usePhotoButton_;
};

}  // namespace sys
