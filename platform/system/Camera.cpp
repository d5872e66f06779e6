#include "platform/system/Camera.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/CaptureSession.h"
#include "platform/ui/Image.h"

namespace sys {

Camera& Camera::shared() { return foundation::SharedInstances::get<Camera>(); }

bool Camera::askForAccess() {
    if (status_ == CaptureAuthorizationStatus::NotDetermined)
        status_ = answerWhenAsked_ ? CaptureAuthorizationStatus::Authorized : CaptureAuthorizationStatus::Denied;
    return status_ == CaptureAuthorizationStatus::Authorized;
}

Camera::Shown Camera::showImage(const std::filesystem::path& path) {
    // One bounded read serves the decoder and the preview.
    Shown refused;
    auto picture = ui::Image::fromFile(path, 1, &refused.refused);
    auto frame = picture ? QrCodeReader::frameFromPng(picture->data()) : std::nullopt;
    if (!frame) {
        if (picture) refused.refused = path.string() + " is no PNG picture";
        PLATFORM_LOG(foundation::LogLevel::Warning, "camera: " + refused.refused);
        return refused;
    }
    return showFrame(*frame, picture);
}

Camera::Shown Camera::showFrame(const GrayFrame& frame, const std::shared_ptr<ui::Image>& picture) {
    Shown shown;
    shown.readable = true;
    auto sessions = runningSessions();
    if (sessions.empty() || status_ != CaptureAuthorizationStatus::Authorized) return shown;
    std::vector<std::shared_ptr<MetadataObject>> objects;
    for (auto& symbol : QrCodeReader::decode(frame)) {
        auto object = std::make_shared<MetadataObject>();
        object->type = std::move(symbol.type);
        object->stringValue = std::move(symbol.text);
        objects.push_back(std::move(object));
    }
    shown.codes = objects.size();
    for (const auto& session : sessions) {
        if (!session->hasCameraInput()) continue;
        session->present(picture, objects);
        ++shown.sessions;
    }
    return shown;
}

std::size_t Camera::showObjects(const std::vector<std::shared_ptr<MetadataObject>>& objects) {
    std::size_t sessions = 0;
    if (status_ != CaptureAuthorizationStatus::Authorized) return 0;
    for (const auto& session : runningSessions()) {
        if (!session->hasCameraInput()) continue;
        session->present(nullptr, objects);
        ++sessions;
    }
    return sessions;
}

void Camera::sessionStarted(const std::shared_ptr<CaptureSession>& session) {
    sessionStopped(session.get());
    running_.push_back(session);
}

void Camera::sessionStopped(const CaptureSession* session) {
    std::erase_if(running_, [session](const std::weak_ptr<CaptureSession>& weak) {
        auto s = weak.lock();
        return !s || s.get() == session;
    });
}

std::vector<std::shared_ptr<CaptureSession>> Camera::runningSessions() const {
    std::vector<std::shared_ptr<CaptureSession>> out;
    for (const auto& weak : running_)
        if (auto s = weak.lock(); s && s->isRunning()) out.push_back(s);
    return out;
}

}  // namespace sys
