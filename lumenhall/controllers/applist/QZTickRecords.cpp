/*
 * Keeps per-position copies of a list's records and answers host queries about them. copiesOf()
 * refreshes only the positions whose source record changed, and both queries share hosts_ under
 * one mutex.
 */
#include "controllers/applist/QZTickRecords.h"

#include "model/app/QZModelAppCommonInfo.h"

QZTickRecords::Records QZTickRecords::copiesOf(const Records& list) {
    sources_.resize(list.size());
    copies_.resize(list.size());
    Records copies;
    copies.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& record = list[i];
        // Records are compared by address, so the same record at the same position reuses its
        // copy; a page appended after 20 rows copies only the new ones.
        if (sources_[i] != record) {
            sources_[i] = record;
            copies_[i] = record ? std::make_shared<QZModelAppCommonInfo>(*record) : nullptr;
        }
        if (copies_[i]) copies.push_back(copies_[i]);
    }
    return copies;
}

QZTickRecords::Records QZTickRecords::hostsAmong(const Records& copies) {
    std::lock_guard lock(hostsMutex_);
    return QZDatabaseOperation::sharedInstance().pluginAppsIn(copies, hosts_).value_or(Records{});
}

std::shared_ptr<const foundation::Value::Array> QZTickRecords::scanOf(const Records& copies) {
    std::lock_guard lock(hostsMutex_);
    auto found = QZDatabaseOperation::sharedInstance().pluginAppsInIsLocal(copies, hosts_);
    // A missing or null answer becomes an empty array.
    return found && *found ? std::move(*found) : std::make_shared<const foundation::Value::Array>();
}
