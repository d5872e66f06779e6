#pragma once

// The requests around signing off that screens send themselves: the push
// server's subscription pair ("requestPushRegist" subscribes the device,
// "requestPushLogOff" unsubscribes it; one body for both) and the server
// log-out request ("logOutRequest") that a settings list may send on its own,
// apart from the shared log-out service.
//
// The push body has seven members: "serial" (the portal's fixed serial at
// the push server, from the key settings), "username" (the signed-in login
// name), "serverType" "portal", "token" (the notification device token),
// "voiptoken", "deviceType" "iOS" and "deviceModel" (the formatted model
// name). Push requests carry the push server's Basic credential instead of
// the session headers. Without a login name, a push token or a VoIP token
// nothing is sent, and the log says which one was missing (never a value).
//
// Main thread only.

#include <memory>
#include <string>

#include "utility/network/QZRequest.h"

namespace qzlogoff {

// The push server request `name` ("requestPushRegist" or "requestPushLogOff")
// with the seven-member body, marked as a push request and not yet started.
// Nothing (logged "exception---<what is missing>") when a value is missing or
// the request list lacks the name.
std::shared_ptr<QZRequest> pushServerRequest(const std::string& name);

// The server log-out request with an empty body, not yet started; nothing
// (logged) when the request list lacks it.
std::shared_ptr<QZRequest> serverLogOutRequest();

// Sends the push log-off with `delegate` and its two selectors. False when
// nothing was sent.
template <class T>
bool requestPushLogOff(const std::shared_ptr<T>& delegate, void (T::*didFinish)(QZRequest&),
                       void (T::*didFail)(QZRequest&)) {
    auto request = pushServerRequest("requestPushLogOff");
    if (!request) return false;
    request->setDelegate(delegate, didFinish, didFail);
    request->start();
    return true;
}

// Sends the server log-out request with `delegate` and its two selectors.
// False when nothing was sent.
template <class T>
bool logOutRequest(const std::shared_ptr<T>& delegate, void (T::*didFinish)(QZRequest&),
                   void (T::*didFail)(QZRequest&)) {
    auto request = serverLogOutRequest();
    if (!request) return false;
    request->setDelegate(delegate, didFinish, didFail);
    request->start();
    return true;
}

// What the push log-off's callbacks write to the log: the reply (tokens
// redacted), or the error's description.
void logPushLogOffReply(const QZRequest& request);
void logPushLogOffFailure(const QZRequest& request);

}  // namespace qzlogoff
