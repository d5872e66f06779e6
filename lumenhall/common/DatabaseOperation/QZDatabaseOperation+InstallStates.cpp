// Install states on system 11: a container exists from the start of an
// installation, so URL probes, the installed records, the backups and the
// times of the user's taps tell installed from installing.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "common/DatabaseOperation/QZGroupRecord.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

using Text = std::optional<std::string>;

bool empty(const Text& text) { return !text || text->empty(); }
// Absent values equal nothing, not even each other.
bool same(const Text& a, const Text& b) { return a && b && *a == *b; }
// A text as a format's "%@" shows it.
std::string shown(const Text& text) { return text.value_or("(null)"); }

// YES when the time text exists and no more than `seconds` lie between it and now.
bool tappedWithin(const Text& tapTime, double seconds) {
    if (empty(tapTime)) return false;
    auto& time = QZTimeCalculate::sharedInstance();
    return !time.isShowGestureLock(*tapTime, time.getCurrentTime(), seconds);
}

Text installTap(const std::string& pkg) {
    auto clicked = QZLocalPersistenceUtil::sharedInstance().clickedTime();
    if (!clicked) return std::nullopt;
    auto it = clicked->find(pkg);
    if (it == clicked->end()) return std::nullopt;
    const std::string* text = it->second.asString();
    return text ? Text(*text) : std::nullopt;
}

Text updateTap(const std::string& pkg) {
    return foundation::UserDefaults::standardUserDefaults().stringForKey(pkg + "update");
}

// The test scheme: the installed record's first scheme when it is a usable
// text other than the backup's; otherwise the backup's scheme.
Text testScheme(const std::shared_ptr<const QZTmApp>& installed, const std::string& pkg) {
    const Text backup = QZLocalPersistenceUtil::sharedInstance().getSchemeFromeGroupAppInfoBackupWithPkgName(Value(pkg));
    std::string first;
    if (installed && installed->shemeArray && !installed->shemeArray->empty()) first = installed->shemeArray->front();
    if (!first.empty() && first != "(null)" && first != backup) {
        QZLOG("oldeScheme的数据，以沙箱的数据优先");
        return first;
    }
    return backup;
}

// The installed list looked up by package and by scheme, made once for a
// decision: each record's questions then cost the records they concern, not
// the whole list.
class InstalledIndex {
public:
    explicit InstalledIndex(const QZTmApp::List& list) : list_(list) {
        for (const auto& app : list) {
            if (!app) continue;
            if (app->bundleIdentifier) byPackage_[*app->bundleIdentifier].push_back(app);
            if (app->shemeArray)
                for (const auto& scheme : *app->shemeArray) byScheme_[scheme].push_back(app.get());
        }
    }
    // The installed records of the package, in list order.
    const QZTmApp::List& of(const std::string& pkg) const {
        static const QZTmApp::List none;
        const auto it = byPackage_.find(pkg);
        return it == byPackage_.end() ? none : it->second;
    }
    // The scheme-conflict test: another installed record declares the record's scheme.
    bool otherDeclares(const QZModelAppCommonInfo& record) const {
        if (!record.urlScheme || record.urlScheme->empty()) return false;
        const auto it = byScheme_.find(*record.urlScheme);
        if (it == byScheme_.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(),
                           [&](const QZTmApp* app) { return app->bundleIdentifier != record.pkgName; });
    }

    // Whether the index is of `list`: the same records in the same order.
    bool isOf(const QZTmApp::List& list) const { return list == list_; }

private:
    const QZTmApp::List list_;
    std::unordered_map<std::string, QZTmApp::List> byPackage_;
    std::unordered_map<std::string, std::vector<const QZTmApp*>> byScheme_;
};

// The index of `list`, kept while the installed list stays the same: a tick
// hands the same records again and again.
std::shared_ptr<const InstalledIndex> indexOf(const QZTmApp::List& list) {
    static std::mutex mutex;
    static std::shared_ptr<const InstalledIndex> kept;  // guarded by mutex
    std::lock_guard lock(mutex);
    if (!kept || !kept->isOf(list)) kept = std::make_shared<const InstalledIndex>(list);
    return kept;
}

}  // namespace

QZDatabaseOperation::InstallStates QZDatabaseOperation::getInstalledArriOS11(Records& records) {
    return getInstalledArriOS11(records, std::nullopt);
}

QZDatabaseOperation::InstallStates QZDatabaseOperation::getInstalledArriOS11(
    Records& records, const std::optional<QZTmApp::List>& installedList) {
    pickupTheSameElementInModelArray(records);
    InstallStates states;
    const auto handles = platformHandles();
    const auto& application = ui::Application::shared();
    auto opens = [&](const Text& scheme) { return !empty(scheme) && application.canOpenURL(*scheme + "://"); };
    std::shared_ptr<const InstalledIndex> index;
    auto installed = [&]() -> const InstalledIndex& {
        if (!index) index = indexOf(installedList ? *installedList : getPlugInAppList());
        return *index;
    };
    // The backups stored on the way reach the settings file once, at the end,
    // and the framework calls are queued together.
    const QZLocalPersistenceUtil::WriteBatch backups;
    const grouprecord::FrameworkCalls framework;

    for (const auto& record : records) {
        if (!record || record->isH5App() || !handles.containerLibrary) continue;
        if (!grouprecord::acceptedPackage(record->pkgName)) continue;
        const std::string& pkg = *record->pkgName;
        const Text& s0 = record->urlScheme;
        const Text& code = record->versionCode;
        const Text& eng = record->engineVersion;

        if (!handles.containerExists(pkg) || Value(record->appSort.value_or("")).intValue() != 1) {
            QZLOGF("未安装%s", pkg.c_str());
            grouprecord::removeFromFramework(pkg);
            continue;
        }
        auto installedNow = [&] { states.installedArr.push_back(record); };
        auto installingNow = [&] { states.installingArr.push_back(record); };
        // Only the installed records of the package can match it.
        auto groupUpdate = [&] { updateAppGroupAppInfo(*record, installed().of(pkg)); };
        auto other = [&] { return installed().otherDeclares(*record); };

        if (opens(s0)) {
            // Path A: the application's own scheme opens.
            const auto& own = installed().of(pkg);
            const std::shared_ptr<const QZTmApp> p1 = own.empty() ? nullptr : own.front();
            if (!p1) {
                QZLOG("判断有误 ======================");
                if (!other()) {
                    installedNow();
                    groupUpdate();
                    continue;
                }
                QZLOG("新安装应用存在串的情况");
                if (tappedWithin(installTap(pkg), 20)) {
                    QZLOG("串新20秒后安装/更新 。。。");
                    installingNow();
                } else {
                    QZLOG("串新应用20秒安装中 。。。");
                    installedNow();
                    groupUpdate();
                }
                continue;
            }
            const Text& pv = p1->shortVersionString;
            const Text& pe = p1->qzeVersion;
            QZLOGF("bundleId = %s", shown(p1->bundleIdentifier).c_str());
            QZLOGF("本地 shortVersion = %s qzeVersion = %s", shown(pv).c_str(), shown(pe).c_str());
            QZLOGF("远端 shortVersion = %s qzeVersion = %s", shown(code).c_str(), shown(eng).c_str());

            if (!same(pv, code)) {
                QZLOG("版本号不一样");
                if (empty(pe) || empty(eng)) {  // A1
                } else if (!other()) {          // A2
                    installedNow();
                    groupUpdate();
                } else {
                    const Text s = testScheme(p1, pkg);
                    if (empty(s)) {  // A3
                        QZLOG("由于不确定这种情况是怎么产生的，一直显示安装，版本号不一样");
                    } else if (same(s, s0)) {  // A4
                        QZLOG("新旧scheme一样出现错误了,版本号不一样");
                        installedNow();
                    } else if (opens(s)) {  // A5
                        QZLOG("旧的scheme对应的数据还能打开，说明旧的应用存在，串的应用也存在，版本号不一样");
                        installedNow();
                    } else {  // A6
                        QZLOG("串的还是存在的，旧的不能打开，旧的应用还存在，说明正在安装中，版本号不一样");
                        installingNow();
                    }
                }
                QZLOGF("111111114 == %s", pkg.c_str());
                continue;
            }
            if (empty(pe)) {  // A7
                if (empty(eng)) installedNow();
                continue;
            }
            if (empty(eng)) continue;  // A8
            const std::string local = *pv + "#qze" + QZVersionTool::qzeVersionHandle(*pe);
            const std::string server = *code + "#qze" + *eng;
            if (local == server) {  // A9
                installedNow();
                groupUpdate();
                continue;
            }
            QZLOGF("111111112 == %s", pkg.c_str());
            if (!other()) {  // A10
                installedNow();
                groupUpdate();
                continue;
            }
            QZLOG("串的应用还存在，scheme不准");
            const Text s = testScheme(p1, pkg);
            if (empty(s)) {  // A11
                QZLOG("由于不确定这种情况是怎么产生的，一直显示安装");
            } else if (same(s, s0)) {  // A12
                QZLOG("新旧scheme一样出现错误了");
                installedNow();
            } else if (!opens(s)) {  // A13
                QZLOG("串的还是存在的，旧的不能打开，旧的应用还存在，说明新的已经安装完成");
                installedNow();
                groupUpdate();
            } else {  // A14
                QZLOG("旧的scheme对应的数据还能打开，说明旧的应用存在，串的应用也存在");
                if (tappedWithin(installTap(pkg), 20)) {
                    QZLOG("20秒后安装/更新 。。。");
                    installingNow();
                } else {
                    QZLOG("20秒安装中 。。。");
                    installedNow();
                }
            }
            continue;
        }

        // Path B: the application's own scheme does not open.
        const auto& own = installed().of(pkg);  // B1: the last installed record of the package
        const std::shared_ptr<const QZTmApp> p2 = own.empty() ? nullptr : own.back();
        Text a2, e2;
        if (p2) {
            if (p2->shortVersionString) a2 = QZVersionTool::appVersionFromVersion(*p2->shortVersionString);
            e2 = QZVersionTool::qzeVersionHandle(p2->qzeVersion.value_or(""));
        }
        const bool sameVersions = p2 && same(a2, code) && same(e2, eng);

        // B2: an older backup version "1.0#5" becomes "1.0#qze5".
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        Value::Dictionary backup = store.getGroupAppInfoBackupWithPkgName(Value(pkg)).value_or(Value::Dictionary{});
        if (auto it = backup.find("CFBundleShortVersionString"); it != backup.end()) {
            if (const std::string* version = it->second.asString();
                version && !version->empty() && version->find("#qze") == std::string::npos &&
                version->find('#') != std::string::npos) {
                std::string migrated;
                for (char c : *version) migrated += c == '#' ? std::string("#qze") : std::string(1, c);
                it->second = Value(migrated);
                store.setGroupAppInfoBackupWithPkgName(Value(pkg), Value(backup));
            }
        }
        const Text s = testScheme(p2, pkg);  // B3
        if (opens(s)) {                      // B4
            if (sameVersions) {
                installedNow();
                continue;
            }
            QZLOGF("store ==i== %s ===== %s", Value(backup).toJson().value_or("").c_str(), pkg.c_str());
            grouprecord::storeInFramework(std::move(backup), pkg);
        }
        // B5: the time rules.
        if (!p2) {
            if (tappedWithin(installTap(pkg), 30)) installingNow();
            continue;
        }
        const std::string local = shown(a2) + "#qze" + shown(e2);
        const std::string server = shown(code) + "#qze" + shown(eng);
        if (!checkTheUpdate(server, local) && local != server) {
            QZLOGF("appInfo = %s -- newVer = %s -- nativeVer = %s", pkg.c_str(), server.c_str(), local.c_str());
            QZLOG("本地应用比服务器版本高");
            continue;
        }
        if (tappedWithin(updateTap(pkg), 10) || sameVersions) installingNow();
        else installedNow();
    }
    return states;
}
