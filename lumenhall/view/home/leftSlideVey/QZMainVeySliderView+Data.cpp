// The alternative side panel's data: the profile, the used devices, the
// messages with the two per-user stored strings, the section titles and the
// fold states, and the policy refresh from the user's tables.
#include "view/home/leftSlideVey/QZMainVeySliderView.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/home/leftSlide/QZSlideStyle.h"
#include "view/home/leftSlide/QZUsedDevices.h"

using foundation::Value;

namespace {

// Counts beyond which a section's header state becomes "0": more than 2 devices, more than 3
// messages, and 10 or more icons in a policy category.
constexpr std::size_t kFoldedDevices = 2, kFoldedMessages = 3, kFoldedIcons = 10;

// The parts of a stored string split at ";", empty parts left out.
std::vector<std::string> splitStored(const std::optional<std::string>& stored) {
    std::vector<std::string> parts;
    if (!stored) return parts;
    std::size_t from = 0;
    // Walks ";"-separated parts, skipping empty ones: "a;;b;" gives "a" and "b"; an absent or
    // empty string gives no parts.
    while (from <= stored->size()) {
        const auto at = std::min(stored->find(';', from), stored->size());
        if (at > from) parts.push_back(stored->substr(from, at - from));
        from = at + 1;
    }
    return parts;
}

// Parts joined with ";" between them and none at the end, the form splitStored reads back.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += ';';
        text += part;
    }
    return text;
}

std::string pkgOf(const QZMainVeySliderView::Record& record) {
    // An empty string stands for a null record or one without a package name.
    return record && record->pkgName ? *record->pkgName : std::string();
}

bool tableExists(const std::optional<std::string>& name) {
    auto db = Rowbase::shareDatabase();
    // False when the name is absent or empty, when there is no shared database, or when the table
    // is not in it.
    return name && !name->empty() && db && db->vt_isExistTable(*name);
}

}  // namespace

// Index 0 (the profile) has no title; 1 is the devices section, 2 the security level and 3 the
// messages, the indexes the section refreshes read. Policy category titles are appended from index
// 4.
std::vector<std::string> QZMainVeySliderView::fixedTitles() {
    return {"", QZLocalizedString("QZMainMessView_used_devices_list"),
            QZLocalizedString("QZMainMessView_the_level_of_lumenhlal"),
            QZLocalizedString("QZMainMessView_the_sproject_for_yourself")};
}

// Runs before any view is built, since the section setups read the titles, the profile dictionary,
// the device list and the messages prepared here.
void QZMainVeySliderView::dataPrepare() {
    headerTitleArray_ = fixedTitles();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    mesDic_ = Value::dict({{"userRealName", Value(store.userRealName().value_or(""))},
                           {"userPhoneNumber", Value(store.userPhoneNumber().value_or(""))},
                           {"company", Value(store.loginCompanyName().value_or(""))},
                           {"companyCode", Value(store.loginCompanyCode().value_or(""))}});
    dealWithTheDataOfDeviceHistory();
    // A list is created only when still null, so basePolicyArray_ below holds the same list
    // objects that the policy analysis later fills.
    for (List* list : {&waterMarkArray_, &appLockArray_, &shotsArray_, &encryptArray_, &clipboardArray_, &shareArray_})
        if (!*list) *list = std::make_shared<std::vector<std::string>>();
    // This order is the order of the policy section's rows.
    basePolicyArray_ = {
        {clipboardArray_, QZLocalizedString("QZMainMessView_the_policy_copy_paste")},
        {shotsArray_, QZLocalizedString("QZMainMessView_the_policy_screen_shot")},
        {shareArray_, QZLocalizedString("QZMainMessView_the_policy_data_share")},
        {encryptArray_, QZLocalizedString("QZMainMessView_the_policy_file_encrypt")},
        {waterMarkArray_, QZLocalizedString("QZMainMessView_the_policy_watermark")},
    };
    // Until messages arrive the list holds only the no-data text.
    perSecMesArray_ = {QZLocalizedString("QZMainMessView_no_data")};
}

void QZMainVeySliderView::dealWithTheDataOfDeviceHistory() {
    const std::string model = SSHardwareInfo::systemDeviceTypeFormatted(true);
    const std::string user = QZLocalPersistenceUtil::sharedInstance().clientUserName().value_or("");
    // This device is named "user_model", or the bare model when there is no user name; that name
    // is what history entries are compared against.
    perDevicesMesArray_ = qzslide::usedDevices(user.empty() ? model : user + "_" + model);
}

void QZMainVeySliderView::initAllDataArray() {
    // The lists are emptied in place rather than replaced, so the categories in basePolicyArray_
    // keep pointing at them.
    for (const List& list : {waterMarkArray_, appLockArray_, shotsArray_, encryptArray_, clipboardArray_, shareArray_})
        if (list) list->clear();
    headerTitleArray_.clear();
    isShowAllMesArray_.clear();
}

void QZMainVeySliderView::refreshTheDataOfViewWith(const Records& installed) {
    initAllDataArray();
    // The fixed titles stay for the sections' refreshes even when the tables are missing.
    headerTitleArray_ = fixedTitles();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Without the user's file table the lists stay empty and no header states are added.
    if (!tableExists(store.clientUserFileName())) return;

    const auto policyTable = store.userInstalledWithPolicyName();
    if (tableExists(policyTable)) {
        const auto rows = QZModelAppCommonInfo::rowsOfTable(*policyTable);
        // The first row of each package.
        const auto byPackage = QZPackageIndex::ofRecords(rows);
        // Icons are collected in installed order; a record without a package name or without a
        // policy row adds nothing, and a package listed twice is read twice.
        for (const auto& record : installed) {
            const std::string pkg = pkgOf(record);
            if (pkg.empty()) continue;
            if (const auto row = byPackage.find(pkg)) dealWithPolicyModel(*rows[*row]);
        }
    }
    // Only categories with icons are kept, and their titles follow the fixed ones in the same
    // order.
    policyArray_ = getThePolicyMessage();
    for (const auto& category : policyArray_) headerTitleArray_.push_back(category.note);
    const auto states = getHeaderStateMessage();
    isShowAllMesArray_.insert(isShowAllMesArray_.end(), states.begin(), states.end());
}

std::vector<std::string> QZMainVeySliderView::getHeaderStateMessage() const {
    // One state per title, in title order: the profile, the devices, the level, the messages, then
    // one per kept category. For example 3 devices give "0" and 2 give "3"; a category of exactly
    // 10 icons gives "0".
    std::vector<std::string> states{"3", perDevicesMesArray_.size() > kFoldedDevices ? "0" : "3", "3",
                                    perSecMesArray_.size() > kFoldedMessages ? "0" : "3"};
    for (const auto& category : policyArray_)
        states.push_back(category.mes && category.mes->size() >= kFoldedIcons ? "0" : "3");
    return states;
}

void QZMainVeySliderView::refreshTheDataOfViewAfterRequestWith(const Records& installed) {
    // The device history is recomputed before refreshData, so the rebuilt device list shows the
    // current history.
    refreshTheDataOfViewWith(installed);
    dealWithTheDataOfDeviceHistory();
    refreshData();
}

std::vector<std::string> QZMainVeySliderView::ruleNames(const Records& installed) {
    Records apps;
    for (const auto& record : installed)
        if (record) apps.push_back(record);
    // Audit entries are read only for the non-null installed records.
    const auto shots = QZDatabaseOperation::sharedInstance().getTheSandboxAppActionAuditContentMeswith(apps);
    const Value shotInfo = shots ? Value(*shots) : Value();
    // Logs "(null)" when the database returned no audit list.
    QZLOGF("shotInfoArray = %s", shotInfo.isNil() ? "(null)" : foundation::describe(shotInfo).c_str());
    std::vector<std::string> names;
    // Freshly read names with a non-empty "appName" come first, then every stored name; the
    // combined list is written back whenever it is non-empty.
    if (shots)
        for (const auto& entry : *shots)
            if (const auto* name = entry["appName"].asString(); name && !name->empty()) names.push_back(*name);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (auto& stored : splitStored(store.rulesInfoInSlideString())) names.push_back(std::move(stored));
    if (!names.empty()) store.setRulesInfoInSlideString(joined(names));
    return names;
}

void QZMainVeySliderView::refreshTheDataOfViewAfterRequestWithUpdateMessage(const Records& updates,
                                                                          const Records& recommended,
                                                                          const Records& installed) {
    std::vector<std::string> messages;
    // Only non-null updates count; 4 of them give one message with "4" in the plural-aware
    // format's first placeholder.
    const auto count = std::count_if(updates.begin(), updates.end(), [](const Record& r) { return r != nullptr; });
    if (count > 0)
        messages.push_back(qzslide::fillFormat(QZLocalizedCountString("QZMainMessView_appsNeedUpdate_number_208", count),
                                               std::to_string(count)));

    Records offered;
    for (const auto& record : recommended)
        if (record) offered.push_back(record);
    // For example, stored "c;b" with offered b, c, d shows d first, then c and b; a record without
    // a package name never matches a stored part, so it always counts as unseen.
    if (!offered.empty()) {
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        // Records the user has not been shown yet come first; the known ones follow in their stored order.
        Records known;
        std::vector<bool> taken(offered.size(), false);
        for (const auto& pkg : splitStored(store.recomandAppInSlideString())) {
            for (std::size_t i = 0; i < offered.size(); ++i) {
                if (pkgOf(offered[i]) != pkg) continue;
                known.push_back(offered[i]);
                taken[i] = true;
            }
        }
        Records order;
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (!taken[i]) order.push_back(offered[i]);
        order.insert(order.end(), known.begin(), known.end());
        std::vector<std::string> packages;
        for (const auto& record : order) {
            messages.push_back(qzslide::fillFormat(QZLocalizedString("QZMainMessView_apps_Recommanded"),
                                                   record->appName.value_or("")));
            packages.push_back(pkgOf(record));
        }
        // The packages are stored in the order shown; empty package names become empty parts,
        // which splitStored drops on reading.
        store.setRecomandAppInSlideString(joined(packages));
    }

    // Rule messages come after the update and recommendation messages.
    for (const auto& name : ruleNames(installed))
        messages.push_back(qzslide::fillFormat(QZLocalizedString("QZMainMessView_apps_rules"), name));

    // Only the message list is rebuilt here; the other sections are left as they are.
    perSecMesArray_ = messages.empty() ? std::vector<std::string>{QZLocalizedString("QZMainMessView_no_data")}
                                       : std::move(messages);
    messageViewRefresh();
}
