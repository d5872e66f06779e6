#pragma once

// Application list, change and version replies around the application record.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"

// The signed-in user's details in the application-change reply; "userType" 3 marks a common user, 4 one who is not.
class QZModelGetChangesAccordPkgNameUserInfo : public QZModel {
public:
    std::optional<std::string> tenancyName;
    std::optional<std::string> userEmpNo;
    std::optional<std::string> userName;
    std::optional<std::string> userPhone;
    std::optional<std::string> userType;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of the application-change request; code 10 is success. "apps" holds the application objects as
// sent, the receiver builds the records; "global" is the global setting policy as JSON text.
class QZModelGetChangesAccordPkgName : public QZModel {
public:
    std::optional<double> count;
    std::optional<double> code;
    foundation::Value apps;
    std::optional<std::string> msg;
    std::optional<std::string> global;
    std::optional<std::string> userType;
    std::shared_ptr<QZModelGetChangesAccordPkgNameUserInfo> userInfo;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// The upgrade description of the client-upgrade reply; forceUpgrade 1 forces the upgrade.
class QZModelCheckUpdateAppInfo : public QZModel {
public:
    std::optional<std::string> clientVersionCode;
    std::optional<std::string> clientVersion;
    std::optional<std::string> clientFid;
    std::optional<std::string> desc;
    std::optional<double> updateTime;
    std::optional<double> forceUpgrade;
    std::optional<std::string> sandboxFid;
    std::optional<std::string> sandboxVersion;

    std::vector<std::string> requiredProperties() const override { return {"updateTime", "forceUpgrade"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of the client-upgrade check; code 10 means an upgrade description follows in "app",
// which the receiver builds as a QZModelCheckUpdateAppInfo.
class QZModelCheckUpdate : public QZModel {
public:
    std::optional<double> code;
    foundation::Value app;
    std::optional<std::string> msg;

    std::vector<std::string> requiredProperties() const override { return {"code"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// One application of the new-version reply.
class QZModelAppNewVersionAppInfo : public QZModel {
public:
    std::optional<std::string> appCategoryName;
    std::optional<std::string> appDesc;
    std::optional<std::string> appFid;
    std::optional<double> appGuard;
    std::optional<double> appId;
    std::optional<std::string> appName;
    std::optional<std::string> appProperty;
    std::optional<double> appSize;
    std::optional<std::string> appSort;
    std::optional<std::string> engineVersion;
    std::optional<std::string> iconFid;
    std::optional<std::string> isInstall;
    std::optional<std::string> md5;
    std::optional<std::string> minVersion;
    std::optional<std::string> pkgName;
    std::optional<double> timestamp;
    std::optional<std::string> urlScheme;
    std::optional<std::string> versionCode;
    std::optional<std::string> versionName;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// The new-version reply.
class QZModelAppNewVersion : public QZModel {
public:
    std::optional<double> code;
    std::optional<std::string> msg;
    foundation::Value appNewVersion;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// The count of applications being installed.
class QZModelKVO : public QZModel {
public:
    std::optional<double> installingCount;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// One application of the application-list reply, in snake-case keys.
class QZModelAppInfo : public QZModel {
public:
    std::optional<std::string> appId;
    std::optional<std::string> appPolicyConfig;
    std::optional<std::string> app_abstract;
    std::optional<std::string> app_category;
    std::optional<std::string> app_description;
    std::optional<std::string> app_file_path;
    std::optional<std::string> app_guard;
    std::optional<std::string> app_icon_md5;
    std::optional<std::string> app_icon_path;
    std::optional<std::string> app_min_version;
    std::optional<std::string> app_name;
    std::optional<std::string> app_pkg_name;
    std::optional<double> app_size;
    std::optional<std::string> app_sort;
    std::optional<std::string> app_version_name;
    std::optional<double> isInstall;
    std::optional<std::string> modify_time;
    std::optional<double> pushMessageTip;
    std::optional<double> app_status;
    std::optional<std::string> app_version_code;
    std::optional<std::string> publisher;
    std::optional<std::string> appVersion;
    std::optional<double> count;
    std::optional<double> timestamp;
    std::optional<std::string> URLScheme;

    // The installing list; created empty on its first read.
    foundation::Value& installingAppArray();
    void setInstallingAppArray(foundation::Value v) { installingAppArray_ = std::move(v); }
    // An empty model with each entry of `dictionary` set on the field of the
    // same name; entries naming no field, or whose value does not fit, are skipped.
    static std::shared_ptr<QZModelAppInfo> modelWithDict(const foundation::Value& dictionary);

    KeyMap keyMap() const override { return {{"appId", "appId"}, {"app_version_name", "app_version_name"}}; }
    std::vector<std::string> requiredProperties() const override { return {"appId", "app_name", "app_pkg_name"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }

private:
    foundation::Value installingAppArray_;
};

// The application-list reply.
class QZModelAppList : public QZModel {
public:
    std::vector<std::shared_ptr<QZModelAppInfo>> apps;

    std::vector<std::string> requiredProperties() const override { return {"apps"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
