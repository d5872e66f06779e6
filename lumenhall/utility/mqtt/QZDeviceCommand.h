#pragma once

// A command document of the server's push channels, read once by one rule
// for both handlers: the MQTT client (a JSON object per message) and the
// JSON push-command handler (a notification's user information whose
// "commands" is JSON text). Members read:
//
//   "token"       stored by the handlers as the device-erase token when the key is present
//   "commands"    an object: "resourceUpdate", "policyUpdate", "appUpdate",
//                 "upn", "deviceUpdate" (objects mapping device identifiers
//                 to "deviceErase" or "deviceDisable")
//   "timestamp"   the time of an erase order (MQTT form only)
//
// Where the two forms differ, the form says how:
//   MqttMessage           "commands" is an object; an erase order is carried
//                         out only when its "timestamp" is newer than the
//                         stored erase time stamp (QZEraseTimeStamp::orderIsNewer),
//                         and that stamp is stored with the erase.
//   NotificationUserInfo  "commands" is JSON text in which single quotes stand
//                         for double quotes; an erase order has no time stamp
//                         and is always carried out.
//
// Bad input takes the failure path with one log line: a document that is no
// dictionary gives no command; "commands" that are missing give a command
// with only its token; "commands" that are not an object (or text that does
// not parse to one) give the same, logged.
//
// No state; any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZDeviceCommand {
public:
    enum class Form { MqttMessage, NotificationUserInfo };
    enum class DeviceAction { None, Erase, Disable };

    // Nothing (logged) when `document` is not a dictionary.
    static std::optional<QZDeviceCommand> parse(const foundation::Value& document, Form form);

    Form form() const { return form_; }
    // Whether the document has the key "token", and its value (nothing for null).
    bool hasToken() const { return hasToken_; }
    const std::optional<std::string>& token() const { return token_; }
    // Whether a commands object was read.
    bool hasCommands() const { return commands_.isDictionary(); }
    // A member of the commands object ("policyUpdate", ...); nothing when absent.
    const foundation::Value& command(const std::string& key) const { return commands_[key]; }

    // The first word of "deviceUpdate" for `deviceId` that is "deviceErase" or
    // "deviceDisable", walking the objects in order; None when there is none
    // (and, logged, when `deviceId` is empty).
    DeviceAction deviceAction(const std::string& deviceId) const;

    // Whether the erase order is still to be carried out, by the form's rule.
    // `pending` is the stamp of an erase whose stored stamp is still to be written.
    bool eraseOrderIsNew(std::optional<std::int64_t> pending = std::nullopt) const;
    // The order's time stamp to store with the erase (MQTT form, usable stamp); else nothing.
    std::optional<std::int64_t> eraseTimeStamp() const;

private:
    explicit QZDeviceCommand(Form form) : form_(form) {}
    const char* logPrefix() const;

    Form form_;
    bool hasToken_ = false;
    std::optional<std::string> token_;
    foundation::Value commands_;
    foundation::Value timestamp_;
};
