/*
 * Connects sessions, their metadata outputs and preview layers to the shared Camera. A session
 * registers with Camera when it starts; Camera then calls present with a picture and the objects
 * found, the session puts the picture on its live preview layers and hands the objects to each
 * output, and each output keeps the types it asked for and posts them to its delegate on the main
 * run loop. An output learns its available types from its session's inputs, so add the camera
 * input and the output before setting types.
 */
#include "platform/system/CaptureSession.h"

#include <algorithm>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/system/Camera.h"
#include "platform/system/QrCodeReader.h"

namespace sys {

namespace {

// The types the cameras read: zbar's codes and faces.
const std::vector<std::string>& readableTypes() {
    // Built once on first use, so the returned reference stays valid for the program's life.
    static const std::vector<std::string> types = {
        kMetadataObjectTypeQRCode, "org.gs1.EAN-13", "org.gs1.EAN-8",   "org.gs1.UPC-E",
        "org.iso.Code39",          "com.intermec.Code93", "org.iso.Code128", "org.iso.PDF417",
        "org.ansi.Interleaved2of5", "face"};
    return types;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---- metadata output --------------------------------------------------------

std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    auto session = session_.lock();
    // An output not yet added to a session, whose session is gone, or whose session has no device
    // input reports no types.
    return session && session->hasCameraInput() ? readableTypes() : std::vector<std::string>{};
}

void CaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
    // Availability is taken now, not at delivery: setting {QR} on an output not yet in a session
    // logs a warning and leaves types_ empty, and a later addOutput does not bring it back.
    const auto available = availableMetadataObjectTypes();
    // Each call replaces the earlier choice rather than adding to it.
    types_.clear();
    for (const auto& type : types) {
        if (contains(available, type)) types_.push_back(type);
        else PLATFORM_LOG(foundation::LogLevel::Warning, "capture output: type " + type + " is not available");
    }
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(
    const std::shared_ptr<CaptureMetadataOutputObjectsDelegate>& delegate) {
    delegate_ = delegate;
}

bool CaptureMetadataOutput::deliver(const std::vector<std::shared_ptr<MetadataObject>>& objects) {
    std::vector<std::shared_ptr<MetadataObject>> wanted;
    // Null objects are skipped and the found order is kept.
    for (const auto& object : objects)
        if (object && contains(types_, object->type)) wanted.push_back(object);
    if (wanted.empty()) return false;
    // The post holds the output weakly, so a pending delivery does not keep a released output
    // alive.
    std::weak_ptr<CaptureMetadataOutput> weak = shared_from_this();
    dispatch::mainloop::post([weak, wanted] {
        auto output = weak.lock();
        if (!output) return;
        auto session = output->session_.lock();
        if (!session || !session->isRunning()) return;  // stopped before the delivery
        // The delegate is looked up when the delivery runs, so one set or released after the post
        // is the one that counts.
        if (auto delegate = output->metadataObjectsDelegate())
            delegate->captureOutputDidOutputMetadataObjects(*output, wanted);
    });
    // True means a delivery was posted, not that a delegate heard it.
    return true;
}

// ---- session ----------------------------------------------------------------

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    // A null input or one already added is refused; nothing else limits the count.
    return input && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (canAddInput(input)) inputs_.push_back(input);
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    // Removes every entry equal to the pointer; an input not present leaves the list unchanged.
    std::erase(inputs_, input);
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
    // An output belongs to at most one live session; one whose session has been released can be
    // added to another.
    return output && !output->session_.lock() && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
    if (!canAddOutput(output)) return;
    // shared_from_this requires the session itself to be owned by a shared_ptr.
    output->session_ = shared_from_this();
    outputs_.push_back(output);
}

bool CaptureSession::hasCameraInput() const {
    // An input whose device is null does not count as a camera input.
    return std::any_of(inputs_.begin(), inputs_.end(), [](const auto& input) { return input && input->device(); });
}

void CaptureSession::startRunning() {
    // A second start does nothing, so the user is not asked twice and the session is not
    // registered twice.
    if (running_) return;
    running_ = true;
    auto& camera = Camera::shared();
    // A refusal is only logged: the session still runs and registers, and Camera decides whether
    // it is shown pictures.
    if (!camera.askForAccess()) PLATFORM_LOG(foundation::LogLevel::Info, "capture: camera use is not allowed");
    camera.sessionStarted(shared_from_this());
}

void CaptureSession::stopRunning() {
    if (!running_) return;
    running_ = false;
    // Camera is handed the raw pointer and drops the entry for that session.
    Camera::shared().sessionStopped(this);
}

void CaptureSession::present(const std::shared_ptr<ui::Image>& picture,
                             const std::vector<std::shared_ptr<MetadataObject>>& objects) {
    // A stopped session ignores pictures that arrive after stopRunning.
    if (!running_) return;
    if (picture) {
        // Released layers are pruned first so previews_ does not grow with dead entries.
        std::erase_if(previews_, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : previews_)
            if (auto layer = weak.lock()) layer->setContents(picture);
    }
    // Each output filters by its own types; whether any delivery was posted is not needed here.
    for (const auto& output : outputs_) (void)output->deliver(objects);
}

// ---- preview layer ----------------------------------------------------------

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<CaptureSession>& session) {
    auto layer = std::make_shared<CaptureVideoPreviewLayer>();
    layer->session_ = session;
    // A null session gives a layer that no session will update.
    if (session) session->addPreviewLayer(layer);
    return layer;
}

}  // namespace sys
