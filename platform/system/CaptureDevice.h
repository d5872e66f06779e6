#pragma once

// The capture device stand-in: the device's cameras (a back and a front one,
// or none) and the user's answer on camera use. What the cameras see comes
// from sys::Camera (Camera.h). Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace sys {

inline constexpr const char* kMediaTypeVideo = "vide";

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
// The camera permission, numbered as the platform numbers it.
enum class CaptureAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class CaptureDevice {
public:
    CaptureDevice(std::string uniqueID, CaptureDevicePosition position)
        : uniqueID_(std::move(uniqueID)), position_(position) {}

    // The back camera for video; nullptr when the device has no camera or the media type is not video.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
    // Every camera for video (back first), empty without cameras.
    static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    static CaptureAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);

    const std::string& uniqueID() const { return uniqueID_; }
    CaptureDevicePosition position() const { return position_; }

private:
    std::string uniqueID_;
    CaptureDevicePosition position_;
};

// An input made from a device.
class CaptureDeviceInput {
public:
    // nullptr, with `error` set when given, without a device or while camera use is refused.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                     std::string* error = nullptr);
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
    std::shared_ptr<CaptureDevice> device_;
};

}  // namespace sys
