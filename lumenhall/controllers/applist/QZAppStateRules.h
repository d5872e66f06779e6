#pragma once

// The install state an application row shows, and the update list, derived
// afresh from the row's server record and what a list knows at that moment:
// its own arrays (install requests awaiting their policy, applications being
// installed, installed, off shelf), its tab, the system version and the
// detection caches. States: 0 loading, 1 not installed, 2 installed,
// 3 update available, 4 installing, 6 off shelf.
//
// Every list that shows install states fills a QZAppStateInputs with its own
// arrays and asks here; the rules never change the inputs. Versions are
// compared only through QZVersionTool and QZDatabaseOperation::checkTheUpdate;
// equal versions are never an update. A record without package name matches
// nothing and shows 1. Main thread (the H5 host and the workspace are asked).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/InstalledApps/QZTmApp.h"
#include "controllers/home/QZKeptRows.h"
#include "platform/foundation/Value.h"

class QZModelAppCommonInfo;

struct QZAppStateInputs {
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;

    static constexpr long kTabAll = 10000, kTabMine = 10001, kTabUpdate = 10002;

    // The device's system version as a number (11.4.1 reads 11.4).
    float systemVersion = 12.0f;
    // The list's arrays; null reads as empty.
    const Records* tempInstallingArray = nullptr;
    const Records* appListInstallingArray = nullptr;
    const Records* appListInstalledArray = nullptr;
    const Records* appDeleteArray = nullptr;
    long selectBtnTag = kTabAll;
    // The tab on which a row that is not installed shows off shelf (the live
    // list's mine tab), and the tab on which every row shows off shelf (the
    // plain list's removed tab); 0 for none.
    long notInstalledOffShelfTab = kTabMine;
    long offShelfTab = 0;
    // Detection caches: the extension scan ({"bundleID", "version"}), the
    // installed sandboxed applications, and the shared-container entries the
    // scan did not find ({"pkgName", ...}). Null reads as empty.
    std::shared_ptr<const foundation::Value::Array> ios12InstalledArray;
    std::shared_ptr<const QZTmApp::List> lmappArray;
    std::shared_ptr<const foundation::Value::Array> iOS11InstalledArray;
    // The H5 host's information of a package; empty when not installed.
    // Unset: the H5 host itself.
    std::function<foundation::Value(const std::string& pkgName)> h5Information;

    // Where a list's rules differ from the app center's (the defaults).
    struct Rules {
        // H5 records are judged by the H5 host; without, they take the rules
        // of the other records.
        bool h5Applications = true;
        // Below 12, two different native versions without engine parts count
        // as an update whatever their order (else only a newer server version).
        bool updateWithoutEngine = false;
        // 11.x, sandboxed: both sides take the record's engine version (or the
        // unknown engine when it has none), and no update leaves state 2 (else
        // the installed copy's version as engine, and 1 without one).
        bool wrappedAgainstServerEngine = false;
        // The clicked table also takes the installed native applications
        // (appSort 0) whose installed copy is no sandboxed one.
        bool nativeClickedEntries = false;

        // The alternative app-center list: no H5, both of the above.
        static Rules alternativeList();

        friend bool operator==(const Rules&, const Rules&) = default;
    };
    Rules rules;

    // The system version and caches as they are now (device, data manager,
    // change sync); the list's arrays and tab are left to the caller.
    static QZAppStateInputs current();
};

// Where the packages of a list's records first occur (H5 records apart) and
// the list's first H5 record, for the sandboxed-copy answers of its records.
// It holds the records it has indexed, and grows with a further page.
struct QZSchemeIndex {
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> records;
    std::unordered_map<std::string, std::size_t> firstOther;
    std::optional<std::size_t> firstH5;
};

// What a list's clicked-table write has checked: the list's records in order
// and what the check read (the device's writes, the detection caches, the
// system version, the table). The reply of a further page of the same list
// checks only the records added since while all of that is as it was: the
// earlier records would be found and written the same again.
struct QZClickedTableChecks {
    std::vector<const QZModelAppCommonInfo*> checked;
    std::uint64_t deviceWrites = 0;
    const void* plugins = nullptr;
    const void* lmapps = nullptr;
    float systemVersion = 0;
    std::string table;
    // The clicked table's rows as last read, kept while nothing writes the table.
    qzhome::KeptRows rows;
    // The checked records' packages.
    QZSchemeIndex schemes;
};

// What a list's update list keeps from one pass to the next, from system 11
// on: each record's answer, and the inputs' lists the pass read (whether a
// package is installed natively, the extension scan, the cached installed
// records, the shared container), held. A later pass takes a record's answer
// again while the record and the first entries of its package in those lists
// are as they were, and judges the rest afresh: a tick or a further page
// decides only what changed. H5 records are always asked of the H5 host
// again, and an answer that asked the device itself is always judged again.
struct QZUpdateListKept {
    struct Answer {
        std::shared_ptr<const QZModelAppCommonInfo> record;  // held: its address names it
        std::size_t pkgHash = 0;  // of its package name
        bool nameless = false;    // no usable package name: not on the list
        bool h5 = false;
        bool update = false;
        bool askedDevice = false;  // judged again at every pass
    };
    float systemVersion = 0;
    QZAppStateInputs::Rules rules;
    std::vector<Answer> answers;  // by list position
    QZAppStateInputs::Records installed;
    std::shared_ptr<const foundation::Value::Array> scan, container;
    std::shared_ptr<const QZTmApp::List> lmapps;
};

class QZAppStateRules {
public:
    using Record = QZAppStateInputs::Record;
    using Records = QZAppStateInputs::Records;

    // The state of the row of `record`.
    static std::uint64_t appStateOfRecord(const Record& record, const QZAppStateInputs& in);
    // The states of the rows of every record of `list`, in list order: the
    // inputs' lists are indexed once for the whole list.
    static std::vector<std::uint64_t> appStatesOfRecords(const Records& list, const QZAppStateInputs& in);
    // The update list of `list`: the records whose rows show 3, in list
    // order, less the off-shelf ones.
    // `kept`, when given, carries the answers from pass to pass (see
    // QZUpdateListKept); the list is the same as without it.
    static Records upDateTheArrayOfUpdateArrayWith(const Records& list, const QZAppStateInputs& in,
                                                   QZUpdateListKept* kept = nullptr);

    // YES when an installed sandboxed application of the package in
    // `installed` is newer than `serverVersion` (the last such record decides).
    static bool iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(const std::string& pkgName,
                                                                           const std::string& serverVersion,
                                                                           const QZTmApp::List& installed);
    // The records of `list` that belong in the clicked table after a list
    // reply: installed sandboxed applications whose installed copy is
    // sandboxed too (below 11 not when an installed copy is newer than the
    // server's), and by `in.rules` the installed native ones. List order.
    // Only the records from index `from` on are judged (the earlier ones still
    // count as the list's records before them).
    // `schemes`, when given, is the index of `list` (grown here to all of it).
    static Records installedForClickedTable(const Records& list, const QZAppStateInputs& in, std::size_t from = 0,
                                            QZSchemeIndex* schemes = nullptr);
    // Writes those records into the signed-in user's clicked table (each
    // updated by package, else inserted; one transaction) and returns the
    // table's rows. With `checks`, the records checked before under the same
    // conditions are left out, and `checks` is brought up to date.
    static Records writeInstalledToClickedTable(const Records& list, const QZAppStateInputs& in,
                                                QZClickedTableChecks* checks = nullptr);

    // {"app_sort": "Y" or "N"} for the package from the list's records: an H5
    // record makes it "N" and the walk goes on; the first other record of the
    // package ends it, "Y" when it has a version code and its scheme opens.
    static foundation::Value::Dictionary applicationWithBundleIDForiOS11(const std::string& pkgName,
                                                                         const Records& list);
};
