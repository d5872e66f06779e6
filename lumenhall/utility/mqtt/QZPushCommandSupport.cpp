/*
 * Binds the shared service table to the other subsystems and implements the steps both command
 * handlers share. The table's three services are set here to calls on the application-change
 * request, the skin tool and the database operation's installed check, and shared() hands out the
 * one table kept by SharedInstances. The helpers read the current user's application table from
 * the row database, filter package lists against it, hide secrets before a document is logged, and
 * raise the device-state alert. The helpers keep no state of their own; each call reads the stored
 * table name and database afresh.
 */
#include "utility/mqtt/QZPushCommandSupport.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"

QZPushCommandServices::QZPushCommandServices() {
    // Each lambda looks up the owning subsystem's singleton when it is called, not when the table
    // is built, so the table holds no pointer that can go stale.
    requestTheChangeOfAppInServer = [](const std::vector<std::string>& names) {
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfAppInServer(names);
    };
    requestSkinResource = [] { QZHandleSkinTool::sharedInstance().requestSkinResource(); };
    // Until the application's inventory controller lands: an application
    // container in the device's applications folder.
    applicationIsInstalled = [](const std::string& bundleIdentifier) {
        return QZDatabaseOperation::sharedInstance().isAppIsInstalledBothInIOS11AndLowerWith(bundleIdentifier);
    };
}

// Callers get a reference to the SharedInstances object, so a test that overwrites a member
// changes what both handlers call until that instance is reset.
QZPushCommandServices& QZPushCommandServices::shared() {
    return foundation::SharedInstances::get<QZPushCommandServices>();
}

namespace qzpush {

namespace {

// The missing database is logged, but the null pointer is still returned, so every caller checks
// it and returns its own empty result.
std::shared_ptr<Rowbase> database() {
    auto db = Rowbase::shareDatabase();
    if (!db) QZLOG("application database not available");
    return db;
}

// Works in place and recursively. In a dictionary, a "token" or "password" entry that is not nil
// becomes "<N characters>", N being the length of its text form, so a token "abc123" becomes "<6
// characters>". Every other entry, and each array element, is descended into. Scalars elsewhere
// are left as they are.
void redact(foundation::Value& value) {
    if (auto* dict = value.asDict()) {
        for (auto& [key, item] : *dict) {
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
            if ((key == "token" || key == "password") && !item.isNil())
                item = foundation::Value("<" + std::to_string(item.stringValue().size()) + " characters>");
            else
                redact(item);
#pragma GCC diagnostic pop
        }
    } else if (auto* array = value.asArray()) {
        for (auto& item : *array) redact(item);
    }
}

}  // namespace

// Anything that is not an array gives an empty vector; ["a", 3, "b"] gives {"a", "b"}.
std::vector<std::string> packageNames(const foundation::Value& list) {
    std::vector<std::string> names;
    if (const auto* array = list.asArray())
        for (const auto& item : *array)
            if (const auto* text = item.asString()) names.push_back(*text);
    return names;
}

bool nonEmptyArray(const foundation::Value& value) { return value.isArray() && value.count() > 0; }

// Empty when no table name is stored, when the name is empty or when the database is missing; rows
// that are not QZModelAppCommonInfo, or have no pkgName, are skipped.
std::vector<std::string> userTablePackageNames() {
    std::vector<std::string> names;
    auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (!table || table->empty()) return names;
    auto db = database();
    if (!db) return names;
    for (const auto& row : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection())) {
        auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row);
        if (info && info->pkgName) names.push_back(*info->pkgName);
    }
    return names;
}

// Each name passes two checks in this order: the installed callback (a null callback keeps
// nothing), then a lookup in the user's table, so the database is queried only for installed
// packages. A name listed twice is kept twice.
std::vector<std::string> installedUserPackages(const std::vector<std::string>& names,
                                               const std::function<bool(const std::string&)>& installed) {
    std::vector<std::string> kept;
    auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (!table || table->empty()) return kept;
    auto db = database();
    if (!db) return kept;
    for (const auto& name : names) {
        if (!installed || !installed(name)) continue;
        // The package name is a bound value, never part of the statement.
        if (!db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE pkgName = ?", {foundation::Value(name)})
                 .empty())
            kept.push_back(name);
    }
    return kept;
}

// A copy is redacted so the caller's document keeps its values; when the copy cannot be written as
// JSON only its entry count is logged, e.g. "<3 entries>".
std::string redactedForLog(const foundation::Value& document) {
    foundation::Value copy = document;
    redact(copy);
    if (auto json = copy.toJson()) return *json;
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    return "<" + std::to_string(copy.count()) + " entries>";
#pragma GCC diagnostic pop
}

// The logout is posted only when the button is pressed; when no key window exists the alert is not
// shown and only a log line records it, so nothing posts "logOut" on that path.
void showDeviceStateAlert() {
    const auto asked = QZUserNotice::shared().ask(
        {QZLocalizedString("QZLoginViewController_device_state_error"), std::nullopt,
         {{QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Default,
           [] { foundation::NotificationCenter::defaultCenter().post("logOut"); }, QZAnswer::Tint::BlueKept}},
         QZQuestion::Over::KeyRoot});
    if (!asked.shown) QZLOG("device-state alert not shown: no key window");
}

}  // namespace qzpush
