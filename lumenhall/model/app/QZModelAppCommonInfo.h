#pragma once

// The record of one managed application, as the server sends it and as the
// per-user application tables store it (one column per field; texts TEXT,
// numbers INTEGER). The JSON key of every field is its name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"
#include "platform/system/ApplicationProxy.h"

class QZModelAppCommonInfo : public QZModel {
public:
    std::optional<std::string> policyTime;
    std::optional<std::string> appProperty;
    std::optional<std::string> appEnName;
    std::optional<std::string> isInstall;
    std::optional<std::string> platform;
    std::optional<std::string> global;
    std::optional<std::string> md5;
    std::optional<std::string> versionName;
    std::optional<std::string> abstract;
    std::optional<std::string> appCategoryName;
    std::optional<std::string> appDesc;
    std::optional<std::int64_t> appGuard;
    std::optional<std::string> iconFid;
    std::optional<std::int64_t> appId;
    std::optional<std::string> appName;
    std::optional<std::string> appRebUrl;
    std::optional<std::int64_t> appSize;
    std::optional<std::string> appSort;
    std::optional<std::string> appFid;
    std::optional<std::string> minVersion;
    std::optional<std::int64_t> modifiedTime;
    std::optional<std::string> pkgName;
    std::optional<std::string> publisher;
    std::optional<std::int64_t> timestamp;
    std::optional<std::string> urlScheme;
    std::optional<std::string> versionCode;
    std::optional<std::string> appPolicyConfig;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> appStatus;
    std::optional<std::string> engineVersion;
    std::optional<std::string> isInstalling;
    std::optional<std::int64_t> pageNum;
    std::optional<std::string> isRecommend;
    std::optional<std::string> downloadCount;
    std::optional<std::int64_t> appPropertyTime;
    std::optional<std::int64_t> publishDate;

    // YES only for the platform text "3".
    bool isH5App() const { return platform && *platform == "3"; }

    // Fills the record from the installed application: install flag, version
    // name/code and engine version (split at "#qze"), minimum system version,
    // package name, and the sandbox URL scheme when exactly one of its URL
    // schemes is "tavrix" and three digits. Never fails.
    void updateWithProxy(const sys::ApplicationProxy& proxy);

    // The given records less those whose application is not installed, unless
    // the current user's table holds the package and its "<urlScheme>://" opens.
    static std::vector<std::shared_ptr<QZModelAppCommonInfo>> checkTheDeleteArray(
        const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& records);

    // The first installed application whose `bundleIdentifier` is this
    // record's package name, or nothing.
    template <class InstalledApp>
    std::optional<InstalledApp> appInfoWith(const std::vector<InstalledApp>& installed) const {
        for (const auto& app : installed)
            if (pkgName && app.bundleIdentifier == *pkgName) return app;
        return std::nullopt;
    }

    // Detail screen (QZModelAppCommonInfo+Detail.cpp). Main thread.
    //
    // The information rows: {"title": localised titles, "info": texts}, two
    // lists of equal length (kind, version, [gateway version,] package,
    // delivery date, update time, publisher, compatibility, downloads). The
    // plain rows (`withDeviceFacts` false) are the record's own: no gateway
    // row, and an H5 application's compatibility from its record too.
    foundation::Value appInformation(bool withDeviceFacts = true) const;
    // One localised notice line per control that the record's policy puts in
    // force; nothing when `appPolicyConfig` is empty or not JSON.
    std::optional<std::vector<std::string>> dealWithPolicyModel() const;
    // A policy text decoded as it is, or, only when that fails, with every
    // backslash removed; nothing (and an info log line) when it is empty or
    // neither form is JSON.
    static foundation::Value jsonDealWithPolicyString(const std::optional<std::string>& text);
    // The notice lines of a decoded policy: the app-permission document
    // ("content") or the control form ("config"); anything else gives none.
    static std::vector<std::string> analyzeThePolicyWith(const foundation::Value& policy,
                                                         const QZModelAppCommonInfo& record);
    // Whether the Touch ID unlock counts as on: biometry usable on the device
    // and the current user's Touch ID flag set.
    static bool isFingerOpened();

    // The records of a reply's list (such as "apps"), in order; elements that
    // do not build a record are skipped, and anything but a list gives none
    // (each logged).
    static std::vector<std::shared_ptr<QZModelAppCommonInfo>> recordsOfList(const foundation::Value& list);

    // Names the current user's four application tables in the settings store
    // and creates the ones that are missing, with this record's columns.
    static void tableCreate();
    // Every row of an application table as a record, in row order; none for a missing table.
    static std::vector<std::shared_ptr<QZModelAppCommonInfo>> rowsOfTable(const std::string& table);

    // Whether every field holds what the other record's field holds: two
    // rows' column-wise equality, without going through the reflection.
    bool sameFields(const QZModelAppCommonInfo& other) const;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }

private:
    auto fields() const {
        return std::tie(policyTime, appProperty, appEnName, isInstall, platform, global, md5, versionName, abstract,
                        appCategoryName, appDesc, appGuard, iconFid, appId, appName, appRebUrl, appSize, appSort,
                        appFid, minVersion, modifiedTime, pkgName, publisher, timestamp, urlScheme, versionCode,
                        appPolicyConfig, count, appStatus, engineVersion, isInstalling, pageNum, isRecommend,
                        downloadCount, appPropertyTime, publishDate);
    }
};
