/*
 * Prepares policy text for the sandbox framework and hands it over. It also hands the policy again
 * for an installed application whose stored row matches the reply's version. policyForFramework
 * chooses between the text as it stands and a copy without backslashes, and handPolicyToFramework
 * passes it on and reports a refusal. handPolicyOfUnchangedInstalled finds the package's row in
 * the user's installed table before handing the policy and rewriting the row.
 */
#include "utility/appPolicy/QZAppPolicyHandOver.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Value.h"
#include "utility/log/LogHelper.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace qzpolicy {

std::string policyForFramework(const std::string& text) {
    if (foundation::Value::fromJson(text)) return text;
    std::string stripped = text;
    // For example, a text with escaped quotes such as {\"a\":1} does not decode, so it becomes
    // {"a":1}. Every backslash is removed, including any inside string values.
    stripped.erase(std::remove(stripped.begin(), stripped.end(), '\\'), stripped.end());
    return stripped;
}

bool handPolicyToFramework(const std::string& text) {
    const std::string handed = policyForFramework(text);
    // An empty text, whether empty from the start or after stripping, is not handed and counts as
    // success.
    if (handed.empty()) return true;
    if (veskit::QZSandboxSDK::updatePolicy(handed)) return true;
    QZLOGF("logInfo:the framework did not take a policy of %zu bytes", handed.size());
    return false;
}

std::optional<std::string> policyTextOfRecord(const QZModelAppCommonInfo& record, bool isCommonUser) {
    return QZDatabaseOperation::sharedInstance().dealWithPolicyString(foundation::Value(), record.appPolicyConfig,
                                                                      record.global, isCommonUser);
}

UnchangedHandOver handPolicyOfUnchangedInstalled(const QZModelAppCommonInfo& record, bool isCommonUser) {
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto db = Rowbase::shareDatabase();
    // Without a database, a user table name or a package name on the record, there is nothing to
    // compare, so the answer is NotDue.
    if (!db || !table || table->empty() || !record.pkgName) return UnchangedHandOver::NotDue;
    std::shared_ptr<QZModelAppCommonInfo> row;
    for (const auto& stored : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection()))
        if (auto r = std::dynamic_pointer_cast<QZModelAppCommonInfo>(stored); r && r->pkgName == record.pkgName) {
            row = r;
            break;
        }
    if (!row) return UnchangedHandOver::NotDue;
    QZLOGF("logInfo:tempModel----%s, appInfo-----%s", row->pkgName->c_str(), record.pkgName->c_str());
    // The version code and the engine version must both be present on the stored row and equal the
    // record's. A missing engine version on either side gives NotDue.
    const bool unchanged = row->versionCode && row->versionCode == record.versionCode && row->engineVersion &&
                           row->engineVersion == record.engineVersion;
    if (!unchanged) return UnchangedHandOver::NotDue;
    QZLOG("logInfo:应用详情版本号相同");
    const auto policy = policyTextOfRecord(record, isCommonUser);
    if (!policy) return UnchangedHandOver::NoPolicy;
    (void)handPolicyToFramework(*policy);
    if (!db->vt_updateTable(*table, record, "WHERE pkgName = ?", {foundation::Value(*record.pkgName)}))
        QZLOG("logInfo:the installed row was not rewritten");
    return UnchangedHandOver::Handed;
}

}  // namespace qzpolicy
