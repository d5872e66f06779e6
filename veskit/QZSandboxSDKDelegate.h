#pragma once

// The application's receiver of the framework's callbacks. The framework holds
// it weakly and calls it synchronously on the thread that handed in the URL,
// after asking respondsToSelector() with the callback's selector name.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "veskit/VeskitExport.h"

namespace veskit {

class VESKIT_EXPORT QZSandboxSDKDelegate {
public:
    virtual ~QZSandboxSDKDelegate() = default;

    // Whether the receiver answers a callback, by selector name
    // ("sandoboxRequestVPNAccountInfo", "sandboxAppDisabledLaunch:appStartType:",
    // "sandboxAppBeyondValidTime:"); a receiver answers all of them unless it says otherwise.
    virtual bool respondsToSelector(std::string_view selector) const { return true; }

    // Declared for the application; the framework never sends these two.
    virtual void sandboxError(const foundation::Value& error) = 0;
    virtual std::string sandboxReloadPolicy(const std::string& policy) = 0;

    // A managed application asks for the VPN account ("vpnoption=1").
    virtual void sandoboxRequestVPNAccountInfo() = 0;
    // A managed application's launch was refused ("appstartopt" 1, 2 or 3).
    virtual void sandboxAppDisabledLaunch(const foundation::Value& params, std::int32_t appStartType) = 0;
    // A managed application is beyond its valid time ("appvalidtime=1").
    virtual void sandboxAppBeyondValidTime(const foundation::Value& params) = 0;
};

}  // namespace veskit
