#pragma once

// The request list: request names to endpoint class names, read from the
// property-list resource "RequestList" of the main bundle, or of the resource
// bundle "QZPortalRelevanceSDKResources.bundle" when the application runs
// embedded ("__QZPortalIsFramework"). Read once, when the shared instance is
// first asked; a list that is missing or unreadable is empty. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZRequestList {
public:
    QZRequestList();

    static QZRequestList& sharedInstance();

    // The class name listed for `requestName`; nullopt when the list lacks it.
    std::optional<std::string> classNameForRequest(std::string_view requestName) const;
    const foundation::Value::Dictionary& entries() const { return entries_; }

private:
    foundation::Value::Dictionary entries_;
};
