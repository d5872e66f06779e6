#pragma once

// A capture session over the camera stand-in (Camera.h): inputs, metadata
// outputs that report the codes the cameras see to a delegate on the main run
// loop, and the preview layer that shows the camera picture. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/CaptureDevice.h"
#include "platform/ui/Layer.h"

namespace ui {
class Image;
}

namespace sys {

class CaptureMetadataOutput;

// What an output reports: a machine-readable code (type and text) or another
// kind of object (a face), which carries no text.
struct MetadataObject {
    enum class Kind { MachineReadableCode, Face };
    Kind kind = Kind::MachineReadableCode;
    std::string type;
    std::optional<std::string> stringValue;
};

class CaptureMetadataOutputObjectsDelegate {
public:
    virtual ~CaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput& output,
                                                       const std::vector<std::shared_ptr<MetadataObject>>& objects) = 0;
};

class CaptureMetadataOutput : public std::enable_shared_from_this<CaptureMetadataOutput> {
public:
    // Every type the cameras read, once the output is in a session with a camera input; else none.
    std::vector<std::string> availableMetadataObjectTypes() const;
    // The types reported (none by default). Types not available are dropped with a log line.
    const std::vector<std::string>& metadataObjectTypes() const { return types_; }
    void setMetadataObjectTypes(const std::vector<std::string>& types);
    // The delegate (held weakly) hears deliveries on the main run loop.
    void setMetadataObjectsDelegate(const std::shared_ptr<CaptureMetadataOutputObjectsDelegate>& delegate);
    std::shared_ptr<CaptureMetadataOutputObjectsDelegate> metadataObjectsDelegate() const { return delegate_.lock(); }

    // Posts the objects of the asked-for types to the delegate; false when none is left.
    bool deliver(const std::vector<std::shared_ptr<MetadataObject>>& objects);

private:
    friend class CaptureSession;
    std::weak_ptr<class CaptureSession> session_;
    std::vector<std::string> types_;
    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
};

class CaptureVideoPreviewLayer;

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
    bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
    const std::vector<std::shared_ptr<CaptureMetadataOutput>>& outputs() const { return outputs_; }
    // Configuration changes may be grouped; they apply at commit.
    void beginConfiguration() { ++configuring_; }
    void commitConfiguration() {
        if (configuring_ > 0) --configuring_;
    }

    // Starts: asks for camera use when undecided, then shows what the cameras see.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }
    bool hasCameraInput() const;

    // Called by Camera: a picture and what zbar found in it.
    void present(const std::shared_ptr<ui::Image>& picture, const std::vector<std::shared_ptr<MetadataObject>>& objects);
    void addPreviewLayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer) { previews_.push_back(layer); }

private:
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs_;
    std::vector<std::weak_ptr<CaptureVideoPreviewLayer>> previews_;
    int configuring_ = 0;
    bool running_ = false;
};

// The camera picture of a session: the last picture shown, as its contents.
class CaptureVideoPreviewLayer : public ui::Layer {
public:
    static constexpr const char* kGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<CaptureSession>& session);

    std::shared_ptr<CaptureSession> session() const { return session_.lock(); }
    const std::string& videoGravity() const { return gravity_; }
    void setVideoGravity(std::string gravity) { gravity_ = std::move(gravity); }
    // The connection's orientation (1 to 4, as interface orientations); always supported here.
    bool isVideoOrientationSupported() const { return true; }
    int videoOrientation() const { return orientation_; }
    void setVideoOrientation(int orientation) { orientation_ = orientation; }

private:
    std::weak_ptr<CaptureSession> session_;
    std::string gravity_ = "AVLayerVideoGravityResizeAspect";
    int orientation_ = 1;
};

}  // namespace sys
