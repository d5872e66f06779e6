// The application detail screen's blocks that the record computes: the
// information rows and the policy notice lines.

#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/policy/QZAppPermissionDocument.h"
#include "model/policy/QZPolicyModels.h"
#include "model/policy/QZPolicyReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

// Every notice line's localisation key is this prefix plus the suffix given to `add`. For example,
// "waterMark" becomes kNoticePrefix followed by "waterMark".
constexpr const char* kNoticePrefix = "QZNewAppDetailViewController_app_policy_";

// "yyyy-MM-dd" of a moment given in milliseconds since 1970, in the device's time zone.
std::string dayOfMilliseconds(const std::optional<std::int64_t>& milliseconds) {
    // A missing moment counts as 0. Dividing by 1000 truncates to whole seconds before the call
    // receives the text, so 1700000000999 ms is passed as "1700000000".
    return QZDatabaseOperation::dataInAuthor_2(Value(std::to_string(milliseconds.value_or(0) / 1000)));
}

}  // namespace

// The title list and the info list are kept in step by position: item i of "title" labels item i
// of "info". Reordering `kTitles` without reordering `info` the same way mislabels every row after
// the change.
Value QZModelAppCommonInfo::appInformation(bool withDeviceFacts) const {
    static const char* const kTitles[] = {
        "QZNewAppDetailViewController_app_kinds",        "QZNewAppDetailViewController_app_version",
        "QZNewAppDetailViewController_app_pkgName",      "QZNewAppDetailViewController_app_deliver_date",
        "QZNewAppDetailViewController_app_update_time",  "QZNewAppDetailViewController_app_promulgator",
        "QZNewAppDetailViewController_app_compatibility", "QZNewAppDetailViewController_app_downLoad_count",
    };
    Value::Array titles;
    for (const char* key : kTitles) titles.push_back(Value(QZLocalizedString(key)));

    std::string version = versionName.value_or(std::string());
    // Drops everything from "#qze" on, the same marker that updateWithProxy splits at. For
    // example, "2.1.0#qze5" is shown as "v2.1.0".
    if (auto cut = version.find("#qze"); cut != std::string::npos) version.resize(cut);
    std::string minimum = minVersion.value_or(std::string());
    // With device facts, an H5 application's compatibility row shows the host bundle's
    // MinimumOSVersion in place of the record's `minVersion`.
    if (withDeviceFacts && isH5App()) minimum = foundation::bundle::infoDictionary()["MinimumOSVersion"].stringValue();
    // `downloadCount` is stored as text and converted through Value's intValue; a missing count
    // shows 0. The same number picks the plural form of the "times" suffix.
    const std::int64_t downloads = downloadCount ? Value(*downloadCount).intValue() : 0;

    Value::Array info = {
        Value(appCategoryName.value_or(std::string())),
        Value("v" + version),
        Value(pkgName.value_or(std::string())),
        Value(dayOfMilliseconds(modifiedTime)),
        Value(dayOfMilliseconds(timestamp)),
        Value(publisher.value_or(std::string())),
        Value("iOS " + minimum),
        Value(std::to_string(downloads) + QZLocalizedCountString("QZNewAppDetailViewController_app_times", downloads)),
    };

    // The gateway version of the package, from the framework's version file.
    auto path = withDeviceFacts ? veskit::QZSandboxSDK::getGateWayVersionFile() : std::nullopt;
    // The gateway row appears only when device facts are asked for, the version file path is
    // non-empty and the record has a package name. An unreadable, empty or non-dictionary file, or
    // no text under the package, leaves the eight plain rows.
    if (path && !path->empty() && pkgName) {
        auto bytes = foundation::files::readFile(*path);
        auto versions = bytes && !bytes->empty() ? Value::fromPlist(*bytes) : std::nullopt;
        if (versions && versions->isDictionary()) {
            const auto* gateway = (*versions)[*pkgName].asString();
            if (gateway && !gateway->empty()) {
                // Both inserts go at index 2, right after the version row, so the two lists stay
                // aligned at nine items each.
                titles.insert(titles.begin() + 2, Value(QZLocalizedString("QZNewAppDetailViewController_app_vrnVersion")));
                info.insert(info.begin() + 2, Value(*gateway));
            }
        }
    }
    return Value::dict({{"title", Value(std::move(titles))}, {"info", Value(std::move(info))}});
}

// An absent, empty or undecodable text gives a nil Value. Callers read that nil as "no policy".
Value QZModelAppCommonInfo::jsonDealWithPolicyString(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        QZLOG("解析失败：策略为空/nil");
        return Value();
    }
    auto decoded = QZAppPermissionDocument::decode(*text);
    if (!decoded) {
        QZLOGF("json解析失败：%s", "the policy text is not JSON");
        return Value();
    }
    return std::move(*decoded);
}

std::optional<std::vector<std::string>> QZModelAppCommonInfo::dealWithPolicyModel() const {
    Value policy = jsonDealWithPolicyString(appPolicyConfig);
    // A nil parse returns nullopt, which means no usable policy. An empty vector from
    // analyzeThePolicyWith means a policy that puts nothing in force.
    if (policy.isNil()) return std::nullopt;
    return analyzeThePolicyWith(policy, *this);
}

// A lock status of "NotEnrolled" or "NotSet" forces false whatever the user stored. No status, or
// any other status, falls back to the user's stored Touch ID flag.
bool QZModelAppCommonInfo::isFingerOpened() {
    auto status = QZDatabaseOperation::sharedInstance().fingerLockStatus();
    if (status && (*status == "NotEnrolled" || *status == "NotSet")) return false;
    return QZLocalPersistenceUtil::sharedInstance().isSetFingerVerification();
}

// A document-form policy is handled first and returns early; otherwise the control form is read.
// The order of the `add` calls is the order of the returned lines.
std::vector<std::string> QZModelAppCommonInfo::analyzeThePolicyWith(const Value& policy,
                                                                   const QZModelAppCommonInfo& record) {
    std::vector<std::string> lines;
    auto add = [&](const char* suffix) { lines.push_back(QZLocalizedString(std::string(kNoticePrefix) + suffix)); };
    // `lockIn` is a lambda, so the device and settings checks run only after the policy's own
    // conditions pass, because of short-circuit evaluation.
    auto lockIn = [] { return isFingerOpened() || QZLocalPersistenceUtil::sharedInstance().gestureLockOpen(); };
    const auto isOn = [](const auto& value) { return QZPolicyReading::isOn(value); };
    const auto reading = QZPolicyReading::read(policy);

    if (reading.isDocument()) {
        if (reading.on("watermark", "ctl")) add("waterMark");
        if (reading.on("applock", "ctl")) {
            // A level outside 1 to 3 gives no lock line, even with the app lock control on.
            const std::int64_t level = reading.value("applock", "act", "level");
            if (level >= 1 && level <= 3 && lockIn()) add("protal_lock");
        }
        static const struct { const char* section; const char* key; const char* suffix; } kRows[] = {
            {"window", "shots", "shots"},       {"clipboard", "ctl", "clipboard"}, {"file", "ctl", "file"},
            {"vpn", "ctl", "vpn"},              {"net", "wifi", "wifi"},           {"net", "mobile", "mobile"},
            {"audio", "ctl", "audio"},          {"bluetooth", "use", "bluetooth"}, {"camera", "ctl", "camera"},
            {"location", "ctl", "location"},    {"media_res", "ctl", "media_res"}, {"print", "ctl", "print"},
            {"mail", "ctl", "mail"},            {"sms", "send", "sms"},            {"third", "airdrop", "airdrop"},
            {"share", "ctl", "other_app"},
        };
        // Adds one line per table row whose section and key are on, in table order.
        for (const auto& row : kRows)
            if (reading.on(row.section, row.key)) add(row.suffix);
        return lines;
    }

    // A policy that is neither form gives an empty list, not nullopt.
    if (!reading.config()) return lines;
    // The control form.
    const auto& config = *reading.config();
    if (config.watermark && isOn(config.watermark->ctl)) add("waterMark");
    // The lock line needs the control on, at least one of fingerprint or gesture switched on, and
    // a lock actually set up through `lockIn`.
    if (config.applock && isOn(config.applock->ctl) && (isOn(config.applock->finger_print) || isOn(config.applock->gesture)) &&
        lockIn())
        add("protal_lock");
    if (config.window && isOn(config.window->ctl) && isOn(config.window->shots)) add("shots");
    if (config.clipboard && isOn(config.clipboard->ctl)) add("clipboard");
    if (config.file && isOn(config.file->ctl)) add("file");
    // The VPN line also needs the record's `global` text, decoded the same way, with "open_vpn" on
    // in its "vpn" section.
    if (config.vpn && isOn(config.vpn->ctl) && record.global && !record.global->empty()) {
        const Value global = jsonDealWithPolicyString(record.global);
        if (isOn(QZPolicyReading::section(global, "vpn")["open_vpn"])) add("vpn");
    }
    // The Wi-Fi and mobile switches are read only when the network control is on.
    if (config.net && isOn(config.net->ctl)) {
        if (isOn(config.net->wifi)) add("wifi");
        if (isOn(config.net->mobile)) add("mobile");
    }
    if (const auto& protect = config.data_protect; protect && isOn(protect->ctl)) {
        // The switches point into `protect`, which is valid for this block only. Their order
        // differs from the document table, so the same controls can list in a different order
        // depending on the policy form.
        const std::pair<const std::optional<std::string>*, const char*> kSwitches[] = {
            {&protect->airdrop, "airdrop"}, {&protect->audio, "audio"},         {&protect->bluetooth, "bluetooth"},
            {&protect->camera, "camera"},   {&protect->location, "location"},   {&protect->media_res, "media_res"},
            {&protect->other_app, "other_app"}, {&protect->print, "print"},     {&protect->mail, "mail"},
            {&protect->sms, "sms"},
        };
        for (const auto& [value, suffix] : kSwitches)
            if (isOn(*value)) add(suffix);
    }
    return lines;
}
