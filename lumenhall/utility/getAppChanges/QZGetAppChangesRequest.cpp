#include "utility/getAppChanges/QZGetAppChangesRequest.h"

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace {

struct Holder {
    std::shared_ptr<QZGetAppChangesRequest> instance = std::make_shared<QZGetAppChangesRequest>();
};

}  // namespace

std::shared_ptr<QZGetAppChangesRequest> QZGetAppChangesRequest::sharedInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

void QZGetAppChangesRequest::requestTheChangeOfApp() {
    QZLOG("requestTheChangeOfApp: the full refresh is not available; reported as not updated");
    dispatch::mainloop::post([] {
        foundation::NotificationCenter::defaultCenter().post(
            "updatePolicyCompleted", foundation::Value(foundation::Value::Dictionary{{"updateStatus", "NO"}}));
    });
}

void QZGetAppChangesRequest::requestTheChangeOfAppInServer(const std::vector<std::string>& pkgNames) {
    if (pkgNames.empty()) return;
    auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto db = Rowbase::shareDatabase();
    if (!table || table->empty() || !db) return;
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
    for (const auto& row : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection()))
        if (auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(info);

    foundation::Value::Array apps;
    for (const auto& name : pkgNames) {
        for (const auto& info : rows) {
            if (!info->pkgName || *info->pkgName != name) continue;
            std::string version = info->versionName.value_or("");
            if (auto mark = version.find("#qze"); mark != std::string::npos) version.resize(mark);
            apps.push_back(foundation::Value::Dictionary{
                {"pkgName", name}, {"versionCode", version}, {"timestamp", std::int64_t{0}}});
            break;
        }
    }
    if (apps.empty()) return;
    auto request = QZRequest::requestWithName("pkgNameAndEditionGetChanges");
    if (!request) return;
    request->setHttpBody({{"apps", foundation::Value(std::move(apps))}});
    request->setDelegate(shared_from_this(), &QZGetAppChangesRequest::requestSucceedChanges,
                         &QZGetAppChangesRequest::requestFailChanges);
    request->start();
}

void QZGetAppChangesRequest::requestSucceedChanges(QZRequest& request) {
    auto code = request.resultCode();
    QZLOGF("pkgNameAndEditionGetChanges reply code %lld (not applied yet)", code ? static_cast<long long>(*code) : -1LL);
}

void QZGetAppChangesRequest::requestFailChanges(QZRequest& request) {
    QZLOGF("pkgNameAndEditionGetChanges failed: %s",
           request.error() ? request.error()->description().c_str() : "unknown error");
}
