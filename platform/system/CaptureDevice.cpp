/*
 * Answers the capture-device queries from the shared Camera settings: whether cameras exist, the
 * camera permission, and whether a device may become an input. Each device query builds new back
 * and front device objects, so two calls never hand back the same pointers.
 */
#include "platform/system/CaptureDevice.h"

#include "platform/system/Camera.h"

namespace sys {

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    // The list is built with the back camera first, so front() is the back camera; an empty list
    // gives nullptr.
    auto devices = devicesWithMediaType(mediaType);
    return devices.empty() ? nullptr : devices.front();
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    // Any media type other than video, or a device set to have no cameras, gives an empty list.
    if (mediaType != kMediaTypeVideo || !Camera::shared().hasCameras()) return {};
    return {std::make_shared<CaptureDevice>("camera.back", CaptureDevicePosition::Back),
            std::make_shared<CaptureDevice>("camera.front", CaptureDevicePosition::Front)};
}

// The media type is ignored: every type reports the one shared permission.
CaptureAuthorizationStatus CaptureDevice::authorizationStatusForMediaType(const std::string&) {
    return Camera::shared().authorizationStatus();
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<CaptureDevice>& device, std::string* error) {
    const auto status = Camera::shared().authorizationStatus();
    // NotDetermined still yields an input, as does Authorized; the user is asked only when a
    // session starts running.
    if (!device || status == CaptureAuthorizationStatus::Denied || status == CaptureAuthorizationStatus::Restricted) {
        // A missing device is checked first, so a null device reports "no device" even while
        // camera use is refused.
        if (error) *error = device ? "camera use is not allowed" : "no device";
        return nullptr;
    }
    return std::make_shared<CaptureDeviceInput>(device);
}

}  // namespace sys
