/*
 * Takes one install request from a calling application through a chain of callbacks: the parameter
 * checks, the detail request, the storing of the record and its policy, the download callback, and
 * finally one encrypted answer to the caller. Each request carries its own Run, shared by every
 * callback of that chain. The Run's answered flag lets only the first answer through, so every
 * later path, including a CallbackWatch, only logs. URLSchemes_ and appinfo_ are overwritten by
 * each new request and are never read back here. Every step runs on the main loop, and the watch
 * posts to it as well.
 */
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZUserNotice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/db/Connection.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/downloadCallback/QZDownloadCallback.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

// The fallback code of every path that has no code of its own, such as a missing reply, no
// signed-in user, an unusable record, a failed request or a reply taken elsewhere.
constexpr const char* kNoAnswer = "101";

// Both nullopt and "" count as absent, so an empty query value fails its check just like a missing
// one.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Equal texts, compared in time that depends on the lengths only.
bool sameSecret(const std::string& a, const std::string& b) {
    // The length flag is needed because the loop pads the shorter text with zero bytes. Without
    // it, "ab" and "ab\0" would compare equal.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    // Every position up to the longer length is visited and the XORs are ORed together with no
    // early exit, so the time does not depend on where the texts first differ.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

// Signed in: a session status and a session token.
bool someoneSignedIn() {
    // Both a session-type status and a non-empty stored token are required. A session status whose
    // token is empty counts as signed out.
    return isSessionAppStatus(QZAppStatusStore::current()) &&
           !QZLocalPersistenceUtil::sharedInstance().sessionToken().empty();
}

// The reply's "code" as answer text; nothing when the reply has none.
std::optional<std::string> replyCode(const QZRequest& request) {
    const Value& code = request.result()["code"];
    // Only string or number codes are accepted. Any other type, and a code whose text is empty, is
    // treated as having no code.
    if (!code.isString() && !code.isNumber()) return std::nullopt;
    std::string text = code.stringValue();
    if (text.empty()) return std::nullopt;
    return text;
}

// Watches one request: when it ends without calling back (the result-code
// registry took its reply), the run's caller hears "101".
struct CallbackWatch {
    std::weak_ptr<QZGetTargetAppDetailMessage> owner;
    QZGetTargetAppDetailMessage::RunPtr run;
    bool called = false;

    // This runs when the last copy of the watch is released. Both request callbacks hold a copy,
    // so it runs once the request drops them. called is set by either callback, so the 101 answer
    // only happens when neither ran.
    ~CallbackWatch() {
        if (called || !run || run->answered) return;
        // The answer is posted rather than sent at once. The post holds only a weak owner, and
        // answered is checked again because another path may answer the run before the post runs.
        dispatch::mainloop::post([owner = owner, run = run] {
            auto self = owner.lock();
            if (!self || run->answered) return;
            QZLOG("install request: the request ended without a reply for the caller; answering 101");
            QZUserNotice::shared().hideBusy(true);
            self->backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        });
    }
};

}  // namespace

QZGetTargetAppDetailMessage& QZGetTargetAppDetailMessage::sharedInstance() { return *sharedPointer(); }

std::shared_ptr<QZGetTargetAppDetailMessage> QZGetTargetAppDetailMessage::sharedPointer() {
    return foundation::SharedInstances::getShared<QZGetTargetAppDetailMessage>();
}

void QZGetTargetAppDetailMessage::requestOfLoginMethondWithToken(const std::optional<std::string>& token,
                                                                 const std::optional<std::string>& appId,
                                                                 const std::optional<std::string>& companyCode,
                                                                 const std::optional<std::string>& pkgName,
                                                                 const std::optional<std::string>& versionName,
                                                                 const std::optional<std::string>& urlSchemes) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const bool signedIn = someoneSignedIn();
    // A token or company code of anyone but the signed-in user counts as missing.
    const bool tokenUsable = present(token) && (!signedIn || sameSecret(*token, store.sessionToken()));
    const bool companyUsable =
        present(companyCode) && (!signedIn || sameSecret(*companyCode, store.loginCompanyCode().value_or("")));

    std::optional<std::string> pending;
    // The checks are in the order 102, 103, 104, 106, 107, 105, and every failure shows its own
    // message.
    const struct {
        bool usable;
        const char* code;
        std::string message;
    } checks[] = {
        {tokenUsable, "102", QZLocalizedString("QZGetTargetAppDetailMessage_companyCode_nil")},
        {present(appId), "103", QZLocalizedString("QZGetTargetAppDetailMessage_username_nil")},
        {companyUsable, "104", QZLocalizedString("QZGetTargetAppDetailMessage_password_nil")},
        {present(pkgName), "106", QZLocalizedString("QZGetTargetAppDetailMessage_bundleID_nil")},
        {present(versionName), "107", QZLocalizedString("QZGetTargetAppDetailMessage_app_servion_nil")},
        {present(urlSchemes), "105", QZLocalizedString("QZGetTargetAppDetailMessage_schemes_nil")},
    };
    for (const auto& check : checks) {
        if (check.usable) continue;
        QZUserNotice::shared().showMessage(check.message);
        // Each failure overwrites pending, so the last failing check decides. For example, a
        // missing token and a missing scheme give "105", not "102".
        pending = check.code;
    }

    // The run is made before the early returns, so even the error answers know the caller's
    // scheme.
    auto run = std::make_shared<Run>();
    run->urlSchemes = urlSchemes;
    URLSchemes_ = urlSchemes;

    // No network is tested first, so "110" wins over both the signed-in test and any missing
    // parameter.
    if (QZDatabaseOperation::sharedInstance().getNetWorkStates() == QZDatabaseOperation::kNetNone) {
        QZUserNotice::shared().showMessage(QZLocalizedString("QZRequest_no_net"));
        backToTheUserAppIndownloadWithCode("110", {}, *run);
        return;
    }
    // Nobody signed in answers 101 even when parameters are also missing, because pending is not
    // looked at on this path.
    if (!signedIn) {
        QZLOG("install request: nobody is signed in");
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    if (pending) {
        backToTheUserAppIndownloadWithCode(*pending, {}, *run);
        return;
    }
    // Reaching this line means pending stayed empty, so every check passed and pkgName,
    // versionName and appId all hold non-empty texts.
    sendDetailRequest(*pkgName, *versionName, *appId, run);
}

void QZGetTargetAppDetailMessage::wire(QZRequest& request, const RunPtr& run,
                                       void (QZGetTargetAppDetailMessage::*succeed)(QZRequest&, const RunPtr&),
                                       void (QZGetTargetAppDetailMessage::*fail)(QZRequest&, const RunPtr&)) {
    // The callbacks keep only a weak pointer to the service, so a request does not keep it alive.
    // If the service is gone, a callback does nothing but mark the watch.
    std::weak_ptr<QZGetTargetAppDetailMessage> weak = weak_from_this();
    auto watch = std::make_shared<CallbackWatch>();
    watch->owner = weak;
    watch->run = run;
    request.setDelegate(std::weak_ptr<void>(weak));
    request.setDidFinishSelector([weak, run, watch, succeed](QZRequest& r) {
        // called is set before the member runs, so the watch stays quiet even when the member
        // answers nothing itself.
        watch->called = true;
        if (auto self = weak.lock()) ((*self).*succeed)(r, run);
    });
    request.setDidFailSelector([weak, run, watch, fail](QZRequest& r) {
        watch->called = true;
        if (auto self = weak.lock()) ((*self).*fail)(r, run);
    });
}

void QZGetTargetAppDetailMessage::sendDetailRequest(const std::string& pkgName, const std::string& versionName,
                                                    const std::string& appId, const RunPtr& run) {
    auto request = QZRequest::requestWithName("getTheAppDetailMessage");
    if (!request) {
        QZLOG("install request: the detail request is unknown");
        return;
    }
    // The body carries only package, version and application identifier, and it is logged below.
    // The token and company code were compared locally and are never sent.
    Value::Dictionary body{{"pkgName", Value(pkgName)},
                           {"versionName", Value(versionName)},
                           {"versionCode", Value(versionName)},
                           {"appID", Value(appId)}};
    QZLOGF("httpBody = %s", Value(body).toJson().value_or("{}").c_str());
    request->setHttpBody(std::move(body));
    wire(*request, run, &QZGetTargetAppDetailMessage::requestPolicySucceedMethond,
         &QZGetTargetAppDetailMessage::requestPolicyFail);
    request->start();
    // The busy overlay shown here is hidden first thing in both detail callbacks.
    QZUserNotice::shared().showBusy();
}

void QZGetTargetAppDetailMessage::requestPolicySucceedMethond(QZRequest& request, const RunPtr& run) {
    QZUserNotice::shared().hideBusy(true);
    const auto code = replyCode(request);
    if (!code) {
        QZLOG("install request: the detail reply has no code");
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    // "10" is the only code that continues. Any other code from the server is passed to the caller
    // unchanged.
    if (*code != "10") {
        backToTheUserAppIndownloadWithCode(*code, {}, *run);
        return;
    }
    std::string error;
    // The record is built from the reply's "app" entry. A parse failure leaves its reason in error
    // for the log and answers 101.
    auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(request.result()["app"], &error);
    if (!record) {
        QZLOGF("install request: the detail reply has no usable record: %s", error.c_str());
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    run->appinfo = record;
    appinfo_ = record;

    // The user type this returns (isCommon) chooses which policy text is taken from the record two
    // steps later.
    const bool isCommon =
        qzuserinfo::storeUserInfo(request.result()["userInfo"], qzuserinfo::UserTypeRule::NotStored);

    // The policy, the install link (appFid) and the package name are all needed later. A missing
    // one ends the request with 101 before anything is stored.
    if (!record->appPolicyConfig || !present(record->appFid) || !present(record->pkgName)) {
        QZLOG("install request: the record has no policy or no install link");
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    const std::string pkg = *record->pkgName;
    auto policy = qzpolicy::policyTextOfRecord(*record, isCommon);
    writeClickedAppDataModelToServer(*record);

    // The fetch time is stored under the package name with "update" appended; for example, package
    // "pkg" uses the key "pkgupdate".
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    (void)defaults.setObject(Value(QZTimeCalculate::sharedInstance().getCurrentTime()), pkg + "update");
    (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one

    QZAppGroupUtil group;
    // An unreadable or non-dictionary value in the app group is replaced by an empty dictionary.
    // This keeps the package-to-version map writable, with a missing versionCode stored as "".
    Value versions = group.readFromAppGroup().value_or(Value(Value::Dictionary{}));
    if (!versions.isDictionary()) versions = Value(Value::Dictionary{});
    versions.set(pkg, Value(record->versionCode.value_or("")));
    if (!group.writeDataToAppGroup(versions)) QZLOG("install request: the version record was not written");

    (void)qzpolicy::handPolicyToFramework(policy.value_or(""));

    // The click time is recorded before the download callback is sent, so it is kept even when
    // that callback later fails.
    recordButtonClickedTime(pkg);
    requestCallBackDownload(*record, run);
}

void QZGetTargetAppDetailMessage::requestPolicyFail(QZRequest& request, const RunPtr& run) {
    QZUserNotice::shared().hideBusy(true);
    QZLOGF("result = %s", request.error() ? request.error()->description().c_str() : "(null)");
    backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
}

// Unlike the detail request, no busy overlay is shown for this request.
void QZGetTargetAppDetailMessage::requestCallBackDownload(const QZModelAppCommonInfo& record, const RunPtr& run) {
    auto request = qzdownload::callBackDownloadRequest(record);
    if (!request) {
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    wire(*request, run, &QZGetTargetAppDetailMessage::requestSucceedMethondCallback,
         &QZGetTargetAppDetailMessage::requestFailCallBack);
    request->start();
}

void QZGetTargetAppDetailMessage::requestSucceedMethondCallback(QZRequest& request, const RunPtr& run) {
    const auto code = replyCode(request);
    if (!code) {
        QZLOG("install request: the download callback reply has no code");
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    if (*code != "10") {
        backToTheUserAppIndownloadWithCode(*code, {}, *run);
        return;
    }
    // The link comes from the record kept on the run, not from appinfo_, so an overlapping request
    // cannot swap it. replaceURLCharacter answers nothing when it cannot form a link.
    const auto link = run->appinfo && run->appinfo->appFid
                          ? QZDatabaseOperation::sharedInstance().replaceURLCharacter(*run->appinfo->appFid)
                          : std::nullopt;
    if (!link) {
        QZLOG("install request: the install link holds no \"plist\"; there is no link to send");
        backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
        return;
    }
    backToTheUserAppIndownloadWithCode("10", Value(Value::Dictionary{{"app_file_path", Value(*link)}}), *run);
}

void QZGetTargetAppDetailMessage::requestFailCallBack(QZRequest& request, const RunPtr& run) {
    QZLOGF("install request: the download callback failed: %s",
           request.error() ? request.error()->description().c_str() : "(null)");
    backToTheUserAppIndownloadWithCode(kNoAnswer, {}, *run);
}

// A value that is not a dictionary gives "". For example, {"app_file_path": L} gives
// "&app_file_path=" followed by the encryption of L, or an empty value if that encryption fails.
std::string QZGetTargetAppDetailMessage::getTheUrlStringWithDictionary(const Value& dictionary) {
    std::string tail;
    const auto* pairs = dictionary.asDict();
    if (!pairs) return tail;
    for (const auto& [key, value] : *pairs) {
        std::string text = value.stringValue();
        if (key == "app_file_path") text = NSStringEncrypto::AES128Encrypt(text).value_or("");
        tail += "&" + key + "=" + text;
    }
    return tail;
}

std::string QZGetTargetAppDetailMessage::answerPlainText(const std::string& code, const Value& dictionary) {
    // For example, code "110" with no dictionary gives "type=install&code=110".
    return "type=install&code=" + code + getTheUrlStringWithDictionary(dictionary);
}

void QZGetTargetAppDetailMessage::backToTheUserAppIndownloadWithCode(const std::string& code, const Value& dictionary,
                                                                     Run& run) {
    if (run.answered) {
        QZLOGF("install request: code %s not sent: the caller was answered already", code.c_str());
        return;
    }
    // The run is marked answered before the scheme and encryption checks. A missing scheme or a
    // failed encryption therefore still uses up the run's one answer, and later answers for it are
    // dropped.
    run.answered = true;
    // The call-up mark is removed on every first answer, even when nothing is opened.
    QZDatabaseOperation::sharedInstance().removeSDKVisitRemark();
    if (!present(run.urlSchemes)) {
        QZLOGF("install request: no scheme to answer; code %s not sent", code.c_str());
        return;
    }
    const auto cipher = NSStringEncrypto::AES128Encrypt(answerPlainText(code, dictionary));
    if (!cipher) {
        QZLOG("install request: the answer cannot be encrypted; nothing opened");
        return;
    }
    const std::string url = *run.urlSchemes + "://" + *cipher;
    QZLOGF("install request: code %s to %s", code.c_str(), run.urlSchemes->c_str());
    // Systems below version 10 use the open call without a completion handler. Later ones log
    // whether the URL was opened.
    if (sys::Workspace::systemVersionNumber() < 10) {
        (void)ui::Application::shared().openURL(url);
    } else {
        (void)ui::Application::shared().openURL(
            url, [](bool opened) { QZLOGF("install request: answer opened %d", opened ? 1 : 0); });
    }
}

void QZGetTargetAppDetailMessage::recordButtonClickedTime(const std::string& pkgName) {
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime(pkgName);
}

void QZGetTargetAppDetailMessage::writeClickedAppDataModelToServer(const QZModelAppCommonInfo& record) {
    // The single record goes through the batch path as a list of one.
    writeClickedAppDataModelsToServer({&record});
}

void QZGetTargetAppDetailMessage::writeClickedAppDataModelsToServer(const std::vector<const QZModelAppCommonInfo*>& records) {
    const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    auto db = Rowbase::shareDatabase();
    // Without a table name or a database, nothing is written, and the click stays only in the
    // settings store.
    if (!present(table) || !db) {
        QZLOG("install request: no clicked-applications table to write");
        return;
    }
    db->vt_inTransaction([&](bool&) {
        bool exists = db->vt_isExistTable(*table);
        // Table names are built into SQL text, so a name that fails the identifier test gets no
        // index. For such a name, stored() answers false and every record is inserted.
        const bool named = Rowbase::isSafeIdentifier(*table);
        if (exists && named &&
            !db->db().execute("CREATE INDEX IF NOT EXISTS idx_" + *table + "_pkgName ON " + *table + " (pkgName)"))
            QZLOG("clicked table: no index on the package name");
        // Whether the package has a row: asked of the index, package by package.
        const std::string hasRow = named ? "SELECT 1 FROM " + *table + " WHERE pkgName = ? LIMIT 1" : std::string();
        const auto stored = [&](const std::string& pkg) {
            if (!named) return false;
            auto row = db->db().query(hasRow, {db::SqlValue(pkg)});
            return row && row->next();
        };
        for (const auto* record : records) {
            if (!record || !record->pkgName) {
                QZLOG("install request: no clicked-applications table to write");
                continue;
            }
            // A missing table is created for the first record, which then falls through to the
            // insert. Later records see exists as true and look for their package row first.
            if (!exists) {
                (void)db->vt_createTable(*table, QZModelAppCommonInfo::reflection());
                exists = true;
            } else if (stored(*record->pkgName)) {
                (void)db->vt_updateTable(*table, *record, "WHERE pkgName = ?", {Value(*record->pkgName)});
                continue;
            }
            (void)db->vt_insertTable(*table, *record);
        }
    });
}
