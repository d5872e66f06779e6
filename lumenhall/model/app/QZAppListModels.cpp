/*
 * Describes each reply model to the reflection registry as a list of key names bound to member
 * fields, and registers each class by name. The key strings here are what ModelClass::property
 * looks up, so a key that is absent from a list can never be set from a dictionary. QZModelAppInfo
 * also gets a lazily created installing array and modelWithDict, which fills a fresh record from a
 * dictionary through its own reflection.
 */
#include "model/app/QZAppListModels.h"

#include "model/reflection/ModelRegistry.h"

const ModelClass& QZModelGetChangesAccordPkgNameUserInfo::reflection() {
    // A function-local static is built once, on the first call, and the same object is returned on
    // every later call; C++ makes that first build safe when several threads call at once.
    static const ModelClass cls = ModelClass::make<QZModelGetChangesAccordPkgNameUserInfo>("QZModelGetChangesAccordPkgNameUserInfo", nullptr, {
        modelProperty("tenancyName", &QZModelGetChangesAccordPkgNameUserInfo::tenancyName),
        modelProperty("userEmpNo", &QZModelGetChangesAccordPkgNameUserInfo::userEmpNo),
        modelProperty("userName", &QZModelGetChangesAccordPkgNameUserInfo::userName),
        modelProperty("userPhone", &QZModelGetChangesAccordPkgNameUserInfo::userPhone),
        modelProperty("userType", &QZModelGetChangesAccordPkgNameUserInfo::userType),
    });
    return cls;
}
// Registration follows each reflection function, one macro per class.
LUMENHALL_REGISTER_MODEL(QZModelGetChangesAccordPkgNameUserInfo);

const ModelClass& QZModelGetChangesAccordPkgName::reflection() {
    // "apps" is a generic foundation::Value, so its shape is given explicitly as
    // PropertyType::Array; "userInfo" points at the user-details class described just above.
    static const ModelClass cls = ModelClass::make<QZModelGetChangesAccordPkgName>("QZModelGetChangesAccordPkgName", nullptr, {
        modelProperty("count", &QZModelGetChangesAccordPkgName::count),
        modelProperty("code", &QZModelGetChangesAccordPkgName::code),
        modelProperty("apps", &QZModelGetChangesAccordPkgName::apps, PropertyType::Array),
        modelProperty("msg", &QZModelGetChangesAccordPkgName::msg),
        modelProperty("global", &QZModelGetChangesAccordPkgName::global),
        modelProperty("userType", &QZModelGetChangesAccordPkgName::userType),
        modelProperty("userInfo", &QZModelGetChangesAccordPkgName::userInfo),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGetChangesAccordPkgName);

const ModelClass& QZModelCheckUpdateAppInfo::reflection() {
    // updateTime and forceUpgrade are bound here and also named by the header's
    // requiredProperties, so each required name has a key in this list.
    static const ModelClass cls = ModelClass::make<QZModelCheckUpdateAppInfo>("QZModelCheckUpdateAppInfo", nullptr, {
        modelProperty("clientVersionCode", &QZModelCheckUpdateAppInfo::clientVersionCode),
        modelProperty("clientVersion", &QZModelCheckUpdateAppInfo::clientVersion),
        modelProperty("clientFid", &QZModelCheckUpdateAppInfo::clientFid),
        modelProperty("desc", &QZModelCheckUpdateAppInfo::desc),
        modelProperty("updateTime", &QZModelCheckUpdateAppInfo::updateTime),
        modelProperty("forceUpgrade", &QZModelCheckUpdateAppInfo::forceUpgrade),
        modelProperty("sandboxFid", &QZModelCheckUpdateAppInfo::sandboxFid),
        modelProperty("sandboxVersion", &QZModelCheckUpdateAppInfo::sandboxVersion),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelCheckUpdateAppInfo);

const ModelClass& QZModelCheckUpdate::reflection() {
    // "app" is a generic Value tagged as a Dictionary; the header says the receiver builds it as a
    // QZModelCheckUpdateAppInfo.
    static const ModelClass cls = ModelClass::make<QZModelCheckUpdate>("QZModelCheckUpdate", nullptr, {
        modelProperty("code", &QZModelCheckUpdate::code),
        modelProperty("app", &QZModelCheckUpdate::app, PropertyType::Dictionary),
        modelProperty("msg", &QZModelCheckUpdate::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelCheckUpdate);

const ModelClass& QZModelAppNewVersionAppInfo::reflection() {
    // Keys are the camel-case names of the new-version reply; appId, appGuard, appSize and
    // timestamp bind to number fields, the rest to text.
    static const ModelClass cls = ModelClass::make<QZModelAppNewVersionAppInfo>("QZModelAppNewVersionAppInfo", nullptr, {
        modelProperty("appCategoryName", &QZModelAppNewVersionAppInfo::appCategoryName),
        modelProperty("appDesc", &QZModelAppNewVersionAppInfo::appDesc),
        modelProperty("appFid", &QZModelAppNewVersionAppInfo::appFid),
        modelProperty("appGuard", &QZModelAppNewVersionAppInfo::appGuard),
        modelProperty("appId", &QZModelAppNewVersionAppInfo::appId),
        modelProperty("appName", &QZModelAppNewVersionAppInfo::appName),
        modelProperty("appProperty", &QZModelAppNewVersionAppInfo::appProperty),
        modelProperty("appSize", &QZModelAppNewVersionAppInfo::appSize),
        modelProperty("appSort", &QZModelAppNewVersionAppInfo::appSort),
        modelProperty("engineVersion", &QZModelAppNewVersionAppInfo::engineVersion),
        modelProperty("iconFid", &QZModelAppNewVersionAppInfo::iconFid),
        modelProperty("isInstall", &QZModelAppNewVersionAppInfo::isInstall),
        modelProperty("md5", &QZModelAppNewVersionAppInfo::md5),
        modelProperty("minVersion", &QZModelAppNewVersionAppInfo::minVersion),
        modelProperty("pkgName", &QZModelAppNewVersionAppInfo::pkgName),
        modelProperty("timestamp", &QZModelAppNewVersionAppInfo::timestamp),
        modelProperty("urlScheme", &QZModelAppNewVersionAppInfo::urlScheme),
        modelProperty("versionCode", &QZModelAppNewVersionAppInfo::versionCode),
        modelProperty("versionName", &QZModelAppNewVersionAppInfo::versionName),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAppNewVersionAppInfo);

const ModelClass& QZModelAppNewVersion::reflection() {
    // "appNewVersion" stays a generic Value tagged as an Array rather than a list of
    // QZModelAppNewVersionAppInfo.
    static const ModelClass cls = ModelClass::make<QZModelAppNewVersion>("QZModelAppNewVersion", nullptr, {
        modelProperty("code", &QZModelAppNewVersion::code),
        modelProperty("msg", &QZModelAppNewVersion::msg),
        modelProperty("appNewVersion", &QZModelAppNewVersion::appNewVersion, PropertyType::Array),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAppNewVersion);

const ModelClass& QZModelKVO::reflection() {
    // A single key, so only "installingCount" can be set on this model.
    static const ModelClass cls = ModelClass::make<QZModelKVO>("QZModelKVO", nullptr, {
        modelProperty("installingCount", &QZModelKVO::installingCount),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelKVO);

const ModelClass& QZModelAppInfo::reflection() {
    // Most keys are snake case, yet appId, appVersion, URLScheme and the others keep their exact
    // spelling; lookup uses the string as written. "installingAppArray" binds the private
    // installingAppArray_ directly, so setting it through reflection skips the accessor's
    // replacement of a non-array with an empty one.
    static const ModelClass cls = ModelClass::make<QZModelAppInfo>("QZModelAppInfo", nullptr, {
        modelProperty("appId", &QZModelAppInfo::appId),
        modelProperty("appPolicyConfig", &QZModelAppInfo::appPolicyConfig),
        modelProperty("app_abstract", &QZModelAppInfo::app_abstract),
        modelProperty("app_category", &QZModelAppInfo::app_category),
        modelProperty("app_description", &QZModelAppInfo::app_description),
        modelProperty("app_file_path", &QZModelAppInfo::app_file_path),
        modelProperty("app_guard", &QZModelAppInfo::app_guard),
        modelProperty("app_icon_md5", &QZModelAppInfo::app_icon_md5),
        modelProperty("app_icon_path", &QZModelAppInfo::app_icon_path),
        modelProperty("app_min_version", &QZModelAppInfo::app_min_version),
        modelProperty("app_name", &QZModelAppInfo::app_name),
        modelProperty("app_pkg_name", &QZModelAppInfo::app_pkg_name),
        modelProperty("app_size", &QZModelAppInfo::app_size),
        modelProperty("app_sort", &QZModelAppInfo::app_sort),
        modelProperty("app_version_name", &QZModelAppInfo::app_version_name),
        modelProperty("isInstall", &QZModelAppInfo::isInstall),
        modelProperty("modify_time", &QZModelAppInfo::modify_time),
        modelProperty("pushMessageTip", &QZModelAppInfo::pushMessageTip),
        modelProperty("app_status", &QZModelAppInfo::app_status),
        modelProperty("app_version_code", &QZModelAppInfo::app_version_code),
        modelProperty("publisher", &QZModelAppInfo::publisher),
        modelProperty("appVersion", &QZModelAppInfo::appVersion),
        modelProperty("installingAppArray", &QZModelAppInfo::installingAppArray_, PropertyType::Array),
        modelProperty("count", &QZModelAppInfo::count),
        modelProperty("timestamp", &QZModelAppInfo::timestamp),
        modelProperty("URLScheme", &QZModelAppInfo::URLScheme),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAppInfo);

const ModelClass& QZModelAppList::reflection() {
    // "apps" carries no type tag, unlike the generic Value lists above; its member is a typed
    // vector of QZModelAppInfo records.
    static const ModelClass cls = ModelClass::make<QZModelAppList>("QZModelAppList", nullptr, {
        modelProperty("apps", &QZModelAppList::apps),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAppList);

foundation::Value& QZModelAppInfo::installingAppArray() {
    // Any value that is not an array, including one passed to setInstallingAppArray, is replaced
    // by an empty array on this read.
    if (!installingAppArray_.isArray()) installingAppArray_ = foundation::Value(foundation::Value::Array{});
    // A reference to the member is returned, so items the caller appends stay on the model.
    return installingAppArray_;
}

std::shared_ptr<QZModelAppInfo> QZModelAppInfo::modelWithDict(const foundation::Value& dictionary) {
    auto model = std::make_shared<QZModelAppInfo>();
    const auto* entries = dictionary.asDict();
    // Input that is not a dictionary gives an empty model, never null.
    if (!entries) return model;
    // Neither keyMap() nor requiredProperties() is consulted here, so a dictionary without "appId"
    // still yields a model, just with that field unset.
    for (const auto& [key, value] : *entries) {
        // Each key is matched exactly against the names bound in reflection(); for example
        // "app_name" sets app_name, while an unbound key such as "APP_NAME" is skipped.
        if (const ModelProperty* p = reflection().property(key)) p->set(*model, value);
    }
    return model;
}
