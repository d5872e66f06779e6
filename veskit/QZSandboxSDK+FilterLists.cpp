// Entries of the class-method interface for the keyword, URL and BSSID filter
// lists: each forwards to the file store; a nil list does nothing.

#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"

namespace veskit {

namespace {

QZFileManager& store() { return QZFileManager::shared(); }

}  // namespace

bool QZSandboxSDK::setFilterKeyWords(const std::optional<std::string>& keywords) {
    return keywords && store().setFilterKeyWords(*keywords);
}

bool QZSandboxSDK::removeAllFilterWeyWords() { return store().removeAllFilterKeyWorkds(); }

bool QZSandboxSDK::setBlackWhiteURLs(const std::optional<std::string>& urls) {
    return urls && store().setBlackWhiteURLs(*urls);
}

bool QZSandboxSDK::removeAllBlackWhiteURLs() { return store().removeAllBlackWhiteURLs(); }

bool QZSandboxSDK::setBlackWhiteBSSIDs(const std::optional<std::string>& bssids) {
    return bssids && store().setBlackWhiteBSSIDs(*bssids);
}

bool QZSandboxSDK::removeAllBlckWhiteBSSIDs() { return store().removeAllBlckWhiteBSSIDs(); }

bool QZSandboxSDK::saveKeywordFile(const std::string& path) { return store().saveKeywordFile(path); }

foundation::Value QZSandboxSDK::getKeywordPhraes() { return store().getKeywordPhraes(); }

bool QZSandboxSDK::saveReplaceKeywordText(const std::optional<std::string>& text) {
    return store().saveReplaceKeywordText(text);
}

}  // namespace veskit
