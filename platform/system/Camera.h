#pragma once

// The device's cameras as tests and the console set them: whether there are
// cameras, the camera permission, the answer a user gives when first asked,
// and what the cameras are shown. A picture shown to the cameras goes to every
// running capture session that has a camera input while camera use is
// allowed: zbar reads every code in it, and each metadata output of the
// session hears, on the main run loop, the codes of the types it asked for,
// in the order zbar found them. Its preview layers show the picture.
// One shared instance, fresh after SharedInstances::resetAll. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/CaptureDevice.h"
#include "platform/system/QrCodeReader.h"

namespace ui {
class Image;
}

namespace sys {

class CaptureSession;
struct MetadataObject;

class Camera {
public:
    static Camera& shared();

    // A fresh device has a back and a front camera.
    bool hasCameras() const { return hasCameras_; }
    void setHasCameras(bool present) { hasCameras_ = present; }
    // A fresh device has not been asked (NotDetermined).
    CaptureAuthorizationStatus authorizationStatus() const { return status_; }
    void setAuthorizationStatus(CaptureAuthorizationStatus status) { status_ = status; }
    // What the user answers when a session starts while undecided (default: allows).
    void setAnswerWhenAsked(bool allows) { answerWhenAsked_ = allows; }
    // Asks the user when undecided; true when camera use is allowed.
    bool askForAccess();

    // What showing a picture came to.
    struct Shown {
        bool readable = false;     // the file is a picture
        std::string refused;       // when not: why, in a sentence
        std::size_t sessions = 0;  // running sessions that saw it
        std::size_t codes = 0;     // codes zbar found in it
    };
    // Shows a PNG file to the cameras.
    Shown showImage(const std::filesystem::path& path);
    // Shows a frame (with an optional picture for the preview layers).
    Shown showFrame(const GrayFrame& frame, const std::shared_ptr<ui::Image>& picture = nullptr);
    // Hands objects to the running sessions as if the cameras had seen them.
    std::size_t showObjects(const std::vector<std::shared_ptr<MetadataObject>>& objects);

    // Sessions register while they run (CaptureSession does this).
    void sessionStarted(const std::shared_ptr<CaptureSession>& session);
    void sessionStopped(const CaptureSession* session);
    std::vector<std::shared_ptr<CaptureSession>> runningSessions() const;

private:
    bool hasCameras_ = true;
    CaptureAuthorizationStatus status_ = CaptureAuthorizationStatus::NotDetermined;
    bool answerWhenAsked_ = true;
    std::vector<std::weak_ptr<CaptureSession>> running_;
};

}  // namespace sys
