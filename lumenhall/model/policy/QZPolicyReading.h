#pragma once

// How a decoded policy is read, in either of its two forms:
// - the app-permission document, whose top-level keys hold "content": its
//   switches are read from the sections under "content", "permission";
// - the control form, with "config" instead: read through QZModelPolicyControl,
//   whose config holds one section per control.
// A document holding both keys is read as the app-permission document. In
// both forms a switch is on when it reads 2 (1 is off), as a number or a
// decimal text; a missing section or key reads as off.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZModelPolicyControlConfigModel;

class QZPolicyReading {
public:
    // Reads a decoded policy. Neither form (not an object, no "content" and no
    // "config", or a control form the model cannot represent or that has no
    // config) gives a reading with no switch on.
    static QZPolicyReading read(const foundation::Value& policy);

    bool isDocument() const { return isDocument_; }
    // The app-permission document's "permission" object; nothing in the control form.
    const foundation::Value& permission() const { return permission_; }
    // The control form's config; null in the document form.
    const std::shared_ptr<QZModelPolicyControlConfigModel>& config() const { return config_; }

    // Document form: the switch `key` of the permission section `section` reads 2.
    bool on(std::string_view section, std::string_view key) const;
    // Document form: the switch `key` of the section `inner` inside the permission section `section` as an integer.
    std::int64_t value(std::string_view section, std::string_view inner, std::string_view key) const;

    // The object under `key`; nothing when it is missing or no object.
    static foundation::Value section(const foundation::Value& parent, std::string_view key);
    // A switch reads 2.
    static bool isOn(const foundation::Value& value);
    static bool isOn(const std::optional<std::string>& value);

private:
    bool isDocument_ = false;
    foundation::Value permission_;
    std::shared_ptr<QZModelPolicyControlConfigModel> config_;
};
