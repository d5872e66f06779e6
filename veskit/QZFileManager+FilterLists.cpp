// The keyword, replacement-word, URL and Wi-Fi (BSSID) lists that the sandbox
// engine filters by, in the common policy folder; the keyword store follows
// the keyword list. Every list change renews the common timestamp so that the
// engine sees that the common lists changed.

#include "platform/foundation/Files.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/database/JsonDBHelper.h"
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"
#include "veskit/filemanager/QZPlainPlist.h"

namespace veskit {

namespace {

namespace files = foundation::files;
using foundation::Value;

constexpr const char* kKeywordFile = "common_keyword.json";
constexpr const char* kURLList = "common_url_blackwhite.json";
constexpr const char* kBSSIDList = "common_bssid_blackwhite.json";

}  // namespace

bool QZFileManager::setFilterKeyWords(const std::string& keywords) {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    // One transaction in the store: a refused document leaves the earlier
    // keywords, so the store and the file never disagree.
    if (!JsonDBHelper::sharedInstance().replaceFilterKeywords(keywords)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword list refused by the keyword store, length " + std::to_string(keywords.size()));
        return false;
    }
    auto folder = createURLIfNotExists(*dir / "keyword");
    if (!folder || !writeStr(keywords, *folder / kKeywordFile)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

bool QZFileManager::saveKeywordFile(const Path& path) {
    auto dir = commonPolicyDirURL();
    auto folder = dir ? createURLIfNotExists(*dir / "keyword") : std::nullopt;
    if (!folder) return false;
    auto bytes = files::isDirectory(path) ? std::nullopt : files::readFile(path);
    if (!bytes) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword file cannot be read: " + path.filename().string());
        return false;
    }
    // The copy replaces the earlier list whole; when it cannot be made, the earlier list stays.
    Path copy = *folder / kKeywordFile;
    if (!files::writeFileAtomic(copy, *bytes)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword file cannot be copied into the keyword folder");
        return false;
    }
    return JsonDBHelper::sharedInstance().jsonFile2DB(copy);
}

bool QZFileManager::removeAllFilterKeyWorkds() {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    if (!JsonDBHelper::sharedInstance().removeAllFilterKeywords()) VESKIT_LOG(foundation::LogLevel::Warning, "keyword store not emptied");
    auto folder = createURLIfNotExists(*dir / "keyword");
    if (!folder || !writeStr("", *folder / kKeywordFile)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

Value QZFileManager::getKeywordPhraes() { return JsonDBHelper::sharedInstance().keywordPhraes(); }

bool QZFileManager::saveReplaceKeywordText(const std::optional<std::string>& text) {
    auto dir = commonPolicyDirURL();
    auto folder = dir ? createURLIfNotExists(*dir / "replaceKeyword") : std::nullopt;
    if (!folder) return false;
    return qzWritePlainPlist(*folder / "replaceKeyword.json", Value::dict({{"replaceWord", text.value_or("(null)")}}));
}

std::string QZFileManager::additionUrls(const std::string& urls) {
    auto parsed = Value::fromJson(urls);
    if (!parsed || !parsed->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Info, "URL list is no JSON object, kept as given, length " + std::to_string(urls.size()));
        return urls;
    }
    Value list = *parsed;
    if (list.has("black")) {
        Value black = list["black"];
        if (black.isArray()) {
            black.append(QZCipherKeySettings::filterListBlockedURL());
            list.set("black", black);
        } else {
            VESKIT_LOG(foundation::LogLevel::Info, "URL list's \"black\" member is no array, kept as given");
        }
    }
    return list.toJson().value_or(urls);
}

bool QZFileManager::setBlackWhiteURLs(const std::string& urls) {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir || !writeStr(additionUrls(urls), *dir / kURLList)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

bool QZFileManager::setBlackWhiteBSSIDs(const std::string& bssids) {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir || !writeStr(bssids, *dir / kBSSIDList)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

bool QZFileManager::removeAllBlackWhiteURLs() {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir || !writeStr("", *dir / kURLList)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

bool QZFileManager::removeAllBlckWhiteBSSIDs() {
    files::SyncScope durable;  // the list and the common timestamp, synced once
    auto dir = commonPolicyDirURL();
    if (!dir || !writeStr("", *dir / kBSSIDList)) return false;
    updateCommonPolicyTimestamp();
    return durable.commit();
}

}  // namespace veskit
