// QZAppUtil entries for the engine's analyses and foreground times: each
// forwards to the file store.

#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"

namespace veskit {

// The result is whatever the shared file store returns; the bundle identifier goes on unchecked,
// so any validation belongs to the store.
foundation::Value QZAppUtil::appAliveAnalyses(const std::string& bundleIdentifier) {
    return QZFileManager::shared().appAliveAnalyes(bundleIdentifier);
}

// Nothing when the store yields no packed file; otherwise the store's path is returned as is.
std::optional<std::filesystem::path> QZAppUtil::appAliveAnalysesCompressedFile(const std::string& bundleIdentifier) {
    return QZFileManager::shared().appAliveAnalyesCompressedFile(bundleIdentifier);
}

void QZAppUtil::clearAppAliveAnalyses(const std::string& bundleIdentifier) {
    QZFileManager::shared().clearAppAliveAnalyses(bundleIdentifier);
}

// All three network-flow entries call the store's operations ending in 1, so change them together
// when switching the store variant they address.
foundation::Value QZAppUtil::appNetworkFlow(const std::string& bundleIdentifier) {
    return QZFileManager::shared().appNetworkFlow1(bundleIdentifier);
}

std::optional<std::filesystem::path> QZAppUtil::appNetworkFlowCompressedFile(const std::string& bundleIdentifier) {
    return QZFileManager::shared().appNetworkFlowCompressedFile1(bundleIdentifier);
}

void QZAppUtil::clearNetworkFlowAnalyses(const std::string& bundleIdentifier) {
    QZFileManager::shared().clearNetworkFlowAnalyses1(bundleIdentifier);
}

foundation::Value QZAppUtil::appMonitorTimeAnalyses(const std::string& bundleIdentifier) {
    return QZFileManager::shared().appMonitorTimeAnalyses(bundleIdentifier);
}

// Clearing here calls the store's drop of the whole foreground-time table rather than a removal of
// rows.
void QZAppUtil::clearAppMonitorTimeTableAnalyses(const std::string& bundleIdentifier) {
    QZFileManager::shared().appMonitorTimeDropTableAnalyses(bundleIdentifier);
}

}  // namespace veskit
