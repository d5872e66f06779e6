/*
 * Builds installed-application records from three sources: a system proxy, another record, or the
 * framework's inventory. The first two split the version text at the "#qze" marker with
 * QZVersionTool, so the application version and the engine version land in separate fields. The
 * proxy path also gathers the "tavrix" URL schemes from the info dictionary on system 11 and
 * later. inventory walks the framework's list and turns each non-null entry into a record through
 * fromInventory, which copies the values unchanged.
 */
#include "common/InstalledApps/QZTmApp.h"

#include "platform/ui/Device.h"
#include "utility/version/QZVersionTool.h"
#include "veskit/QZAppUtil.h"

namespace {

constexpr std::string_view kQze = "#qze";

// "tavrix" followed by exactly three ASCII digits.
bool isSandboxScheme(const std::string& scheme) {
    constexpr std::string_view prefix = "tavrix";
    // The size check allows only nine characters before the digit loop runs. So "tavrix123"
    // passes, while "tavrix12", "tavrix1234" and "tavrixabc" fail.
    if (scheme.size() != prefix.size() + 3 || scheme.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < scheme.size(); ++i)
        if (scheme[i] < '0' || scheme[i] > '9') return false;
    return true;
}

}  // namespace

std::shared_ptr<QZTmApp> QZTmApp::initWithLMApp(const sys::ApplicationProxy& proxy) {
    auto app = std::make_shared<QZTmApp>();
    app->bundleIdentifier = proxy.bundleIdentifier;
    const std::string version = proxy.shortVersionString.value_or("");
    // An absent proxy version becomes the empty text. The "#qze" search below then finds nothing,
    // and qzeVersion ends up as the empty text rather than absent.
    app->shortVersionString = QZVersionTool::appVersionFromVersion(version);
    // A proxy answers no engine version of its own.
    app->qzeVersion = version.find(kQze) != std::string::npos ? QZVersionTool::standEngineVersionoFromVersion(version)
                                                               : std::string();
    // Below system 11 shemeArray stays absent. That differs from the empty list a proxy with no
    // matching schemes gives on 11 and later.
    if (ui::Device::current().systemVersionAtLeast("11.0")) {
        std::vector<std::string> schemes;
        // The schemes of every URL type entry are gathered in order. Entries that are not arrays,
        // or schemes that are not strings, are passed over.
        if (const auto* types = proxy.infoDictionary["CFBundleURLTypes"].asArray())
            for (const auto& type : *types)
                if (const auto* list = type["CFBundleURLSchemes"].asArray())
                    for (const auto& scheme : *list)
                        if (const std::string* text = scheme.asString(); text && isSandboxScheme(*text))
                            schemes.push_back(*text);
        app->shemeArray = std::move(schemes);
    }
    return app;
}

std::shared_ptr<QZTmApp> QZTmApp::initWithLMApp(const QZTmApp& record) {
    auto app = std::make_shared<QZTmApp>();
    app->bundleIdentifier = record.bundleIdentifier;
    const std::string version = record.shortVersionString.value_or("");
    app->shortVersionString = QZVersionTool::appVersionFromVersion(version);
    // The engine version is chosen in this order: one embedded in the record's version text first,
    // then the record's own qzeVersion run through qzeVersionHandle, else the empty text.
    if (version.find(kQze) != std::string::npos)
        app->qzeVersion = QZVersionTool::standEngineVersionoFromVersion(version);
    else if (record.qzeVersion)
        app->qzeVersion = QZVersionTool::qzeVersionHandle(*record.qzeVersion);
    else
        app->qzeVersion = std::string();
    app->shemeArray = record.shemeArray;
    return app;
}

std::shared_ptr<QZTmApp> QZTmApp::fromInventory(const veskit::QZLMApp& record) {
    auto app = std::make_shared<QZTmApp>();
    app->bundleIdentifier = record.bundleIdentifier();
    app->shortVersionString = record.shortVersionString();
    app->qzeVersion = record.qzeVersion();
    app->shemeArray = record.shemeArray();
    return app;
}

QZTmApp::List QZTmApp::inventory() {
    List list;
    // Null entries of the framework's list are skipped, so the list can be shorter than the
    // framework's.
    for (const auto& record : veskit::QZAppUtil::getAppList())
        if (record) list.push_back(fromInventory(*record));
    return list;
}
