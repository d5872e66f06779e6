// The lists of installed applications, as the workspace reports them.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include "common/DataManager/QZDataManager.h"
#include "platform/system/Workspace.h"

using foundation::Value;

QZDatabaseOperation::Array QZDatabaseOperation::getPlugInAppList() {
    Array records;
    for (const auto& identifier : QZDataManager::shareInstance().appBundleIdsFromApi())
        records.emplace_back(Dictionary{{"bundleIdentifier", Value(identifier)}});
    return records;
}

QZDatabaseOperation::Array QZDatabaseOperation::getAllInstalledAppsMessage() {
    Array records;
    for (const auto& app : sys::Workspace::defaultWorkspace().allInstalledApplications()) {
        Dictionary record;
        if (app.applicationIdentifier) record["bundleID"] = Value(*app.applicationIdentifier);
        if (app.shortVersionString) record["version"] = Value(*app.shortVersionString);
        if (app.localizedName) record["localizedName"] = Value(*app.localizedName);
        records.emplace_back(std::move(record));
    }
    return records;
}

QZDatabaseOperation::Array QZDatabaseOperation::iOS12AllInstalledApplicationMethond() {
    Array hosts;
    for (const auto& plugin : sys::Workspace::defaultWorkspace().installedPlugins()) {
        if (plugin.bundleIdentifier.find(".qzex") == std::string::npos || !plugin.containingBundle) continue;
        const auto& host = *plugin.containingBundle;
        if (!host.applicationIdentifier) continue;
        hosts.push_back(Value::dict({{"bundleID", Value(*host.applicationIdentifier)},
                                     {"version", Value(host.shortVersionString.value_or(""))}}));
    }
    return hosts;
}
