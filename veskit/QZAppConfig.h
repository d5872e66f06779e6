#pragma once

// What a managed application's configuration switches on: chat records and
// the VPN. Both false when made.

#include "veskit/VeskitExport.h"

namespace veskit {

class VESKIT_EXPORT QZAppConfig {
public:
    bool isChatEnable() const { return chatEnable_; }
    void setChatEnable(bool enable) { chatEnable_ = enable; }
    bool isVpnEnable() const { return vpnEnable_; }
    void setVpnEnable(bool enable) { vpnEnable_ = enable; }

private:
    bool chatEnable_ = false;
    bool vpnEnable_ = false;
};

}  // namespace veskit
