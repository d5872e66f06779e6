#include "veskit/QZAppUtil.h"

#include "platform/foundation/Files.h"
#include "veskit/QZFileManager.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/lib/AppPrivateAPI/QZiOSXILMApp.h"

namespace veskit {

namespace {

std::optional<std::string> textOf(const foundation::Value& value) {
    if (const std::string* text = value.asString()) return *text;
    return std::nullopt;
}

}  // namespace

std::vector<std::shared_ptr<QZLMApp>> QZAppUtil::getAppList() {
    std::vector<std::shared_ptr<QZLMApp>> list;
    auto info = QZFileManager::shared().groupInfoPath();
    if (!info) return list;
    for (const std::string& name : foundation::files::listDirectory(*info)) {
        foundation::Value record = NSMutableDictionaryqzwriteto::objectWithContentOfPath(*info / name);
        if (!record.isDictionary()) continue;
        auto app = std::make_shared<QZiOSXILMApp>();
        app->setBundleIdentifier(textOf(record["CFBundleIdentifier"]));
        app->setName(textOf(record["CFBundleDisplayName"]));
        list.push_back(std::move(app));
    }
    return list;
}

}  // namespace veskit
