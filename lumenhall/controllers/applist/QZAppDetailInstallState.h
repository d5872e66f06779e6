#pragma once

// The install state of the one application a detail screen shows, decided
// afresh on each tick of the screen's timer from what the device shows, by
// system band, for every detail screen (the live one and its alternative
// twin). States: 1 not installed, 2 installed, 3 update available,
// 4 installing; the decisions never set 0 or 6.
//
// A decision works on the screen's own members: the record, `appState` and
// `markInstall` (1: an install was started or seen under way, so the
// installed row is owed). The write-back puts the record into the user's
// installed table (updating its row, or inserting one), sends the
// installed-application report and sets `markInstall` back to 0.
//
// Versions are compared through QZDatabaseOperation::checkTheUpdate, the
// server's first; equal versions are never an update. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QZModelAppCommonInfo;

// How one detail screen's decisions differ from the other's.
struct QZAppDetailStateVariant {
    // Below 11, an installed plain build of a native application is also
    // compared for an update.
    bool nativeUpdateBelow11;
    // On 11.x a native application without a plug-in host is decided as well
    // (otherwise it shows as not installed).
    bool decidesNativeOn11;
    // On 11.x an installed sandbox copy of the record's version code leaves
    // the state as it is only while the record's scheme does not open.
    bool sameCodeNeedsClosedScheme;
    // On 11.x the installed version's engine comes from the framework's
    // record of the application; otherwise from the sandbox copy, with a
    // stand-in engine when neither side has one.
    bool engineFromFramework;
    // On 11.x, once the package is found installed, only the "appSort" text
    // "1" counts as wrapped; another text that reads as 1 is decided as a
    // native application's.
    bool sortTextDecidesOn11;

    // The live application detail, the alternative one and the older one.
    static const QZAppDetailStateVariant kLive;
    static const QZAppDetailStateVariant kVey;
    static const QZAppDetailStateVariant kOlder;
};

class QZAppDetailInstallState {
public:
    // `record` must not be null.
    QZAppDetailInstallState(const QZAppDetailStateVariant& variant, const std::shared_ptr<QZModelAppCommonInfo>& record,
                            std::uint64_t& appState, std::int64_t& markInstall)
        : variant_(variant), record_(record), appState_(appState), markInstall_(markInstall) {}

    // The decision below 11.
    void decideBelow11();
    // The decision on 11.x. A plug-in host is decided as on 12; an installed
    // sandbox copy of the record's own version code, or of a newer version,
    // leaves the state as it is.
    void decideOn11();
    // The decision on 12 and later (also on 11.x for a plug-in host).
    void decideOn12();
    // The installed row and the report, when `markInstall` is 1.
    void writeBack();

    // YES when A is newer than B by checkTheUpdate (A the server's), and A
    // and B are not the same text.
    static bool newer(const std::string& a, const std::string& b);
    // YES when the installed sandbox copy of the package (the last one when
    // several) is newer than the server's version.
    static bool iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(const std::string& pkgName,
                                                                           const std::string& serverVersion);

private:
    // `versionName`, or `base` joined with the record's engine when it has one.
    std::string fullVersion(const std::optional<std::string>& base) const;
    std::string pkgName() const;

    const QZAppDetailStateVariant& variant_;
    const std::shared_ptr<QZModelAppCommonInfo>& record_;
    std::uint64_t& appState_;
    std::int64_t& markInstall_;
};
