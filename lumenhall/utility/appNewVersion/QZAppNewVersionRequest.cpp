/*
 * Runs the new-version check against the server and turns the reply into update records for the
 * delegate. requestAppNewVersion builds {"apps": ...} from the data manager and starts a
 * QZRequest. That request calls back requestSucceedMethondGC or requestFailGC on this object
 * through shared_from_this. The success path compares each sent entry with the server record of
 * the same package and keeps the newer ones. It then replaces appUpdateArray_, hands the list to
 * the data manager's dealLocalInstalledArrayOutDeletedArray and tells the delegate. Both failure
 * paths tell the delegate the list as it stood.
 */
#include "utility/appNewVersion/QZAppNewVersionRequest.h"

#include <exception>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

namespace {

// A value as the "%@" of a version text: "(null)" when absent.
std::string versionPart(const Value& value) {
    // A number is turned into text through stringValue. Anything else, absent or null included,
    // becomes "(null)", so a missing engine version compares as the text "(null)".
    if (value.isString()) return *value.asString();
    if (value.isNumber()) return value.stringValue();
    return "(null)";
}

std::string joined(const Value& record) {
    // For example, {"versionName": "2.1", "engineVersion": "5"} gives "2.1#qze5", and the same
    // record without an engine version gives "2.1#qze(null)". Both sides of a comparison are built
    // this way.
    return versionPart(record["versionName"]) + "#qze" + versionPart(record["engineVersion"]);
}

}  // namespace

const QZAppNewVersionRequest::Records& QZAppNewVersionRequest::appUpdateArray() const {
    // A static empty list lets the returned reference outlive the call when no reply has been
    // processed yet.
    static const Records none;
    return appUpdateArray_ ? *appUpdateArray_ : none;
}

void QZAppNewVersionRequest::upDataForRecommandArray(const Records& records) {
    Records recommended;
    for (const auto& r : records)
        if (r && r->isRecommend && *r->isRecommend == "YES") recommended.push_back(r);
    appRecomandArray_ = std::move(recommended);
}

Value::Array QZAppNewVersionRequest::getTheDataOfH5InstalledApp() { return QZDataManager::getTheDataOfH5InstalledApp(); }

void QZAppNewVersionRequest::requestAppNewVersion(const std::optional<foundation::Notification>& notification) {
    // The rebuild is skipped only when the object is a dictionary whose "fromVoip" is exactly
    // "NO". A missing notification or any other value rebuilds the parameter list first.
    const bool fromChanges = notification && notification->object.isDictionary() &&
                             notification->object["fromVoip"].isString() &&
                             *notification->object["fromVoip"].asString() == "NO";
    auto& manager = QZDataManager::shareInstance();
    if (!fromChanges) manager.handleRefreshChangeOrNewVersionPara();
    const Value::Array apps = manager.appDicArray();
    if (apps.empty()) return;
    auto request = QZRequest::requestWithName("requestAppNewVersion");
    if (!request) {
        QZLOG("logInfo:exception:no request \"requestAppNewVersion\"");
        return;
    }
    try {
        Value::Dictionary body{{"apps", Value(apps)}};
        request->setHttpBody(body);
        // The request holds this object through shared_from_this, so the object must already be
        // owned by a shared_ptr. Otherwise std::bad_weak_ptr is thrown and the catch below logs
        // it.
        request->setDelegate(shared_from_this(), &QZAppNewVersionRequest::requestSucceedMethondGC,
                             &QZAppNewVersionRequest::requestFailGC);
        request->start();
        // The body is logged after start and is moved into the log value, since nothing uses it
        // again.
        QZLOGF("logInfo:%s", Value(std::move(body)).toJson().value_or("(unreadable)").c_str());
    } catch (const std::exception& e) {
        QZLOGF("logInfo:exception:%s", e.what());
    }
}

void QZAppNewVersionRequest::requestSucceedMethondGC(QZRequest& request) {
    // A reply without a result code is not processed, and appUpdateArray_ stays as it was.
    if (!request.resultCode()) {
        QZLOG("logInfo:new-version reply without \"code\": the previous list stands");
        tellDelegate();
        return;
    }
    auto& operation = QZDatabaseOperation::sharedInstance();
    const auto sentIt = request.httpBody().find("apps");
    const Value::Array* sent = sentIt == request.httpBody().end() ? nullptr : sentIt->second.asArray();
    const Value::Array* server = request.result()["appNewVersion"].asArray();
    Records updates;
    // The loop walks the sent entries, not the server's list, so a server record for a package
    // that was not sent is ignored. Without an "appNewVersion" array the loop stops at once, and
    // the update list becomes empty.
    for (const Value& entry : sent ? *sent : Value::Array{}) {
        if (!server) break;
        const Value& pkg = entry["pkgName"];
        const Value* match = nullptr;
        for (const Value& record : *server)
            if (record.isDictionary() && pkg.isString() && record["pkgName"].isString() &&
                *record["pkgName"].asString() == *pkg.asString()) {
                match = &record;
                break;
            }
        if (!match) continue;
        const std::string local = joined(entry);
        const std::string serverVersion = joined(*match);
        // An entry without an engine version is compared only with a server record whose appSort
        // is not 1, passing false as the third argument. An entry with an engine version is
        // compared only with appSort 1. The mixed cases never count as newer.
        const bool sandboxed = (*match)["appSort"].intValue() == 1;
        const std::string* engine = entry["engineVersion"].asString();
        const bool hasEngine = engine && !engine->empty();
        bool newer = false;
        if (!hasEngine && !sandboxed) newer = operation.checkTheUpdate(serverVersion, local, false);
        else if (hasEngine && sandboxed) newer = operation.checkTheUpdate(serverVersion, local);
        if (!newer) continue;
        std::string error;
        // A server record that does not build a model is logged and left out. The others keep the
        // order of the sent list.
        if (auto model = QZModel::modelWithDictionary<QZModelAppCommonInfo>(*match, &error)) updates.push_back(model);
        else QZLOGF("logInfo:new-version record unreadable: %s", error.c_str());
    }
    // Each processed reply makes a new shared vector, so a delegate that holds the previous
    // pointer keeps the old list.
    appUpdateArray_ = std::make_shared<Records>(std::move(updates));
    QZDataManager::shareInstance().dealLocalInstalledArrayOutDeletedArray(*appUpdateArray_);
    tellDelegate();
}

void QZAppNewVersionRequest::requestFailGC(QZRequest& request) {
    const auto body = Value(request.httpBody()).toJson().value_or("(unreadable)");
    QZLOGF("logInfo:%s, %s", body.c_str(), request.error() ? request.error()->description().c_str() : "(null)");
    tellDelegate();
}

void QZAppNewVersionRequest::tellDelegate() {
    if (auto d = delegate()) d->didFinishedCountAppNewVersion(appUpdateArray_);
}
