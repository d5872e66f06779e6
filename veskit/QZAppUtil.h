#pragma once

// The framework's second public class: which managed applications are on
// this device.

#include <memory>
#include <vector>

#include "veskit/VeskitExport.h"
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

namespace veskit {

class VESKIT_EXPORT QZAppUtil {
public:
    // The managed applications, read afresh on every call: one entry per
    // record in the container's "group/info" folder that reads as a container
    // dictionary, in listing order, with its "CFBundleIdentifier" and
    // "CFBundleDisplayName". Safe from any thread.
    static std::vector<std::shared_ptr<QZLMApp>> getAppList();
};

}  // namespace veskit
