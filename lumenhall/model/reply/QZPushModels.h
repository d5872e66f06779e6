#pragma once

// Push payloads: the "alert" dictionary inside "aps" of a remote or VoIP push,
// and the entries of the queued-message reply. Every field is optional.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"

// A push command: its code, description and the packages it concerns.
class QZModelAPNSMsg : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> des;
    foundation::Value pkg;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// The "alert" dictionary of a push payload or a queued message.
class QZModelAPNS : public QZModel {
public:
    std::shared_ptr<QZModelAPNSMsg> msg;
    std::optional<std::string> seqNo;
    std::optional<std::string> sessionItemId;
    std::optional<std::string> messageItemId;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
