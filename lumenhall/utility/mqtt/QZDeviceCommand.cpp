/*
 * Reads a push-channel document into a command once, then answers the handlers' questions about
 * it. parse fixes the form, token, commands object and MQTT time stamp; deviceAction,
 * eraseOrderIsNew and eraseTimeStamp only read those fields afterwards.
 */
#include "utility/mqtt/QZDeviceCommand.h"

#include <algorithm>

#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"

const char* QZDeviceCommand::logPrefix() const { return form_ == Form::MqttMessage ? "MQTT" : "push command"; }

std::optional<QZDeviceCommand> QZDeviceCommand::parse(const foundation::Value& document, Form form) {
    QZDeviceCommand command(form);
    if (!document.isDictionary()) {
        QZLOGF("%s: the command document is not a dictionary", command.logPrefix());
        return std::nullopt;
    }
    if (document.has("token")) {
        const auto& token = document["token"];
        // Presence is kept apart from the value: a null "token" sets hasToken but leaves token
        // empty.
        command.hasToken_ = true;
        if (!token.isNil()) command.token_ = token.stringValue();
    }
    if (!document.has("commands")) return command;

    const auto& commands = document["commands"];
    if (form == Form::MqttMessage) {
        command.timestamp_ = document["timestamp"];
        if (commands.isDictionary())
            command.commands_ = commands;
        else
            QZLOGF("%s: \"commands\" is not an object", command.logPrefix());
        return command;
    }
    std::optional<foundation::Value> parsed;
    if (const auto* text = commands.asString()) {
        std::string json = *text;
        // Every single quote becomes a double quote, those inside string values too, so text like
        // {'deviceUpdate':[]} parses as JSON.
        std::replace(json.begin(), json.end(), '\'', '"');
        parsed = foundation::Value::fromJson(json);
    }
    if (parsed && parsed->isDictionary())
        command.commands_ = std::move(*parsed);
    else
        QZLOGF("%s: commands of %zu characters are not a JSON object", command.logPrefix(),
               commands.stringValue().size());
    return command;
}

QZDeviceCommand::DeviceAction QZDeviceCommand::deviceAction(const std::string& deviceId) const {
    const auto* list = command("deviceUpdate").asArray();
    // An absent or empty list returns None before the identifier is checked, so the
    // empty-identifier line is logged only when there are device commands.
    if (!list || list->empty()) return DeviceAction::None;
    if (deviceId.empty()) {
        QZLOGF("%s: device commands ignored: no device identifier", logPrefix());
        return DeviceAction::None;
    }
    for (const auto& entry : *list) {
        // Entries that are not objects or lack this device's key give no string and are skipped; a
        // word other than the two known ones moves on to the next entry.
        const auto* word = entry[deviceId].asString();
        if (!word) continue;
        if (*word == "deviceErase") return DeviceAction::Erase;
        if (*word == "deviceDisable") return DeviceAction::Disable;
    }
    return DeviceAction::None;
}

bool QZDeviceCommand::eraseOrderIsNew(std::optional<std::int64_t> pending) const {
    // Notification documents carry no time stamp, so their orders are always new and give no stamp
    // to store.
    if (form_ == Form::NotificationUserInfo) return true;
    return QZEraseTimeStamp::orderIsNewer(timestamp_, pending);
}

std::optional<std::int64_t> QZDeviceCommand::eraseTimeStamp() const {
    if (form_ == Form::NotificationUserInfo) return std::nullopt;
    return QZEraseTimeStamp::value(timestamp_);
}
