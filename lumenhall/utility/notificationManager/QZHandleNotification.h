#pragma once

// QZHandleNotification: carries out server commands that arrive as JSON text
// in a notification's user information ("commands", single quotes standing
// for double quotes, and an optional "token"): skin refresh, policy and
// application refreshes of listed packages, and the erase or disable of this
// device (only entries under this device's identifier act).
//
// The document is read by QZDeviceCommand (notification form). The erase is
// QZLogout's sequence with the push-command preset
// (QZEraseOptions::pushCommand): it keeps the company code, the session token
// and the server address, posts no "logOut" and sets no erase-received mark.
//
// Threads: runs on its caller's thread (the main thread in practice); the
// device data are cleared on the main loop half a second after an erase.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZDeviceCommand;

class QZHandleNotification : public std::enable_shared_from_this<QZHandleNotification> {
public:
    static std::shared_ptr<QZHandleNotification> sharedInstance();

    // `name` is not used. A user information that is no dictionary, or
    // commands that are not a JSON object, are logged and go no further
    // (a "token" is still stored).
    void handleNotification(const std::optional<std::string>& name, const foundation::Value& userInfo);
    // The command's "deviceUpdate" list: the first entry for this device decides.
    void resetDeviceInfo(const QZDeviceCommand& command);
    // The device report (QZLogout's, with this handler's preset); the reply is ignored.
    void requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode);

private:
    void eraseDevice();
    void disableDevice();
};
