// Every forwarding entry of the framework's class-method interface, family by
// family: each reaches its file at its path in the shared container (or its
// answer where it only reads).

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/foundation/Sandbox.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;
using SDK = QZSandboxSDK;

// The app group that SetUp writes into the profile and selects; R below is its container, and
// every relative path in the rows resolves against it.
constexpr const char* kGroup = "group.families.test";
constexpr const char* kApp = "com.fam.app";
// The policy names kApp as its package, so updatePolicy files it under group/dir/com.fam.app;
// later rows read it back through getPolicyWithAppId and getLeaveBehindAppPolicy.
const std::string kPolicy = R"({"content":{"app":{"pkg":"com.fam.app"}}})";

// Makes the parent folders first so the stream can open. The temporary stream closes at the end of
// the statement, so the bytes are on disk before the next call reads them.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The word is spliced in unescaped, so it must not hold a quote or backslash. For example,
// "secret" gives an info row [1,1,1,"w"] and a content column ["secret"].
std::string keywordDocument(const std::string& word) {
    return R"({"info":{"schema":"ver integer, bw integer, count integer, desc text","column":[[1,1,1,"w"]]},)"
           R"("content":{"schema":"key text","column":[")" +
           word + R"("]}})";
}

// Each test starts with a profile that lists kGroup and with the interface pointed at that group,
// so groupContainer(kGroup) is where the entries write.
class InterfaceFamiliesTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        writeProfile({kGroup});
        SDK::setAppGroupIdentifier(kGroup);
    }
};

// The rows run in declaration order and share one container. The engine update expects 9.0 over
// the 4.2 written earlier, getLeaveBehindAppPolicy relies on the earlier updatePolicy, and the
// last two rows empty the group, so reordering rows changes what they see.
TEST_F(InterfaceFamiliesTest, EachEntryReachesItsFile) {
    const fs::path R = groupContainer(kGroup);
    const std::string C = "group/dir/common/policy/";
    const std::string A = std::string("group/dir/") + kApp + "/";
    // Used where a clearing entry is expected to leave its file in place but empty, compared with
    // Value("").
    auto text = [&](const std::string& relative) { return NSStringqzwriteto::stringWithContentOfURL(R / relative); };

    // entry: what the row calls; call: true when the entry answered as expected;
    // file: where it lands (relative to the container); present: whether it is there afterwards.
    const struct Row {
        const char* entry;
        std::function<bool()> call;
        // An empty path resolves to R itself in the loop, so read-only rows only check that the
        // container still exists.
        fs::path file;
        // Defaults to true, so only rows whose entry deletes something name false.
        bool present = true;
    } rows[] = {
        // Set-up, identity and versions
        {"load",
         [&] {
             // A log from a previous run is planted so that load's effect shows. The row expects
             // the file to remain but to be empty.
             write(foundation::sandbox::documents() / "qz_log.txt", "an earlier run");
             SDK::load();
             return peer::readFile(foundation::sandbox::documents() / "qz_log.txt").empty();
         },
         foundation::sandbox::documents() / "qz_log.txt"},
        {"shared", [&] { return &SDK::shared() == &SDK::shared(); }, ""},
        {"setQZZidMode:",
         [&] {
             // Forgets the resolved container so the next lookup resolves again under the new mode
             // instead of returning R.
             QZFileManager::shared().setContainerURL(std::nullopt);  // as before the first use
             // With mode 2 the container is expected to be .qzcache in the sandbox documents, not
             // the group.
             SDK::setQZZidMode(2);
             bool local = SDK::containerURLForCurrentGroup() == (foundation::sandbox::documents() / ".qzcache").string();
             // Mode and group are restored before returning; otherwise every later row would
             // resolve into .qzcache.
             SDK::setQZZidMode(0);
             SDK::setAppGroupIdentifier(kGroup);
             return local;
         },
         foundation::sandbox::documents() / ".qzcache"},
        {"setAppGroupIdentifier / containerURLForCurrentGroup",
         [&] { SDK::setAppGroupIdentifier(kGroup); return SDK::containerURLForCurrentGroup() == R.string(); }, ""},
        {"getAppGroupIdentifier", [&] { return SDK::getAppGroupIdentifier() == kGroup; }, ""},
        {"setProjectCID / projectCID",
         [&] {
             SDK::setProjectCID(std::string("late"));
             bool kept = SDK::projectCID() == "late";
             SDK::setProjectCID(std::nullopt);
             // The CID is set after R was resolved, so the container must not move. It is cleared
             // again so later rows see no CID.
             return kept && SDK::containerURLForCurrentGroup() == R.string();  // the root is resolved already
         },
         ""},
        {"sdkVersion", [&] { return SDK::sdkVersion() == "2.1.2"; }, ""},
        {"qzeVersion",
         [&] {
             // The common engine version file; the updateEngin row later expects it to read 9.0
             // instead.
             write(R / C / "qze.framework/libtavrix.ver", "4.2");
             return SDK::qzeVersion() == "4.2";
         },
         C + "qze.framework/libtavrix.ver"},
        {"qzeVersion:",
         [&] {
             // The per-application version lives under the app's policy folder, separate from the
             // common engine file above.
             write(R / A / "policy/version", "4.2.1");
             return SDK::qzeVersion(std::string(kApp)) == "4.2.1";
         },
         A + "policy/version"},
        {"setManagerAppName:", [&] { return SDK::setManagerAppName(std::string("门户")); }, C + "managerAppName.plist"},
        {"setUserNameFor: / getUserNameFor",
         [&] { return SDK::setUserNameFor("alice") && SDK::getUserNameFor() == "alice"; }, C + "username"},
        {"setRemoteServer:",
         [&] { return SDK::setRemoteServer("https://emm.test") && text(C + "remote_server") == Value("https://emm.test"); },
         C + "remote_server"},
        {"updateLocation:longitude:", [&] { return SDK::updateLocation(31.2, 121.5); }, C + "common_location.json"},
        // Policies and per-application state
        {"updatePolicy:", [&] { return SDK::updatePolicy(kPolicy); }, A + "config/config.json"},
        {"updatePolicy:timeStamp:",
         [&] { return SDK::updatePolicy(std::string(R"({"content":{"app":{"pkg":"com.fam.ts"}}})"), 100); },
         "group/dir/com.fam.ts/config/config.json"},
        {"getPolicyWithAppId:", [&] { return SDK::getPolicyWithAppId(kApp) == kPolicy; }, A + "policy/policy.json"},
        {"getPolicyConfigWithAppId:",
         [&] {
             // Written directly, then read through the interface, so the row checks that the
             // reading path matches the writing one.
             return NSStringqzwriteto::writeToURL(R / A / "config/policy.json", "kept") &&
                    SDK::getPolicyConfigWithAppId(kApp) == "kept";
         },
         A + "config/policy.json"},
        {"configDirURLWithAppId:", [&] { return SDK::configDirURLWithAppId("com.fam.dir") == R / "group/dir/com.fam.dir/config"; },
         "group/dir/com.fam.dir/config"},
        {"clearPolicy:",
         [&] {
             // Clearing happens even though nothing was stored for this app. The row expects an
             // empty policy, yet the last_update_time_stamp file is expected to exist afterwards.
             SDK::clearPolicy("com.fam.clear");
             return SDK::getPolicyWithAppId("com.fam.clear") == "";
         },
         "group/dir/com.fam.clear/config/last_update_time_stamp"},
        {"clearQZEData:",
         [&] {
             // A log file is planted so removal is observable. The row's result is the log
             // folder's absence, so the call itself always counts as answered.
             write(R / "group/dir/com.fam.data/log/qzelog.txt", "x");
             SDK::clearQZEData("com.fam.data");
             return true;
         },
         "group/dir/com.fam.data/log", false},
        {"clearQZEData:isManageApp:",
         [&] { return SDK::clearQZEData("com.fam.managed", true); }, "group/dir/com.fam.managed/config/config.json"},
        {"getLeaveBehindAppPolicy",
         [&] {
             // Expects an array of entries; passes when one pairs kApp with kPolicy, as filed by
             // the updatePolicy row.
             Value left = SDK::getLeaveBehindAppPolicy();
             for (const Value& entry : *left.asArray())
                 if (entry["bundleId"] == Value(kApp) && entry["policy"] == Value(kPolicy)) return true;
             // Prints the whole answer so a mismatch shows what came back.
             ADD_FAILURE() << foundation::describe(left);
             return false;
         },
         A + "config"},
        {"setValidTimeEnable:outTime:updateTime:forBundleIdentifier:",
         [&] { return SDK::setValidTimeEnable(true, 10, 20, kApp); }, A + "policy/validTime.plist"},
        {"setNoTraceControlEnable:forBundleIdentifier: / getNoTraceControlStatusWithBundleIdentifier:",
         [&] { return SDK::setNoTraceControlEnable(true, kApp) && SDK::getNoTraceControlStatusWithBundleIdentifier(kApp); },
         C + "trace.plist"},
        // Common settings for the engine
        {"setVPNAccount: / getVPNAcountInfo",
         [&] {
             // The account and passcode under the interface's own key constants; reading back must
             // return an equal dictionary.
             Value account = Value::dict({{qzKeyVPNAccount, "u"}, {qzKeyVPNPasscode, "p"}});
             return SDK::setVPNAccount(account) && SDK::getVPNAcountInfo() == account;
         },
         C + "vpn"},
        {"enableLaunchedApp: / enableLaunchedApp",
         [&] { return SDK::enableLaunchedApp(true) && SDK::enableLaunchedApp(); }, C + "launched.plist"},
        {"setAppLaunchedForPotral: / getPotralLaunchedInfo",
         [&] { return SDK::setAppLaunchedForPotral(true) && SDK::getPotralLaunchedInfo(); }, C + "launchedforApps.plist"},
        {"setWatermark:colorR:colorG:colorB:alpha:",
         [&] { return SDK::setWatermark(std::string("mark"), 0.1f, 0.2f, 0.3f, 0.5f); }, C + "watermark"},
        {"tavrixWatermark:fsize:fesize:fcolor:fecolor:rd:showtime:",
         [&] {
             // Absent optionals leave those watermark parts unset. The entry writes the same
             // watermark file as setWatermark.
             return SDK::tavrixWatermark(std::string("m"), std::string("12"), std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::string("1"));
         },
         C + "watermark"},
        {"setEncryptKey:EncryptType:", [&] { return SDK::setEncryptKey("key123456", "aes"); }, C + "encryption.json"},
        {"cleanEncryptionConfig",
         [&] { return SDK::cleanEncryptionConfig() && text(C + "encryption.json") == Value(""); }, C + "encryption.json"},
        {"setEmmlibChineseToastData:", [&] { return SDK::setEmmlibChineseToastData(Value::dict({{"t", "提示"}})); },
         C + "emmlibChineseToast"},
        {"setEmmlibEnglishToastData:", [&] { return SDK::setEmmlibEnglishToastData(Value::dict({{"t", "tip"}})); },
         C + "emmlibEnglishToast"},
        {"setEmmlibCurrentToastData:withManagerClientEnable:",
         [&] { return SDK::setEmmlibCurrentToastData(Value::dict({{"t", "tip"}}), true); }, C + "emmlibCurrentToast"},
        {"setForegroundMonitor: / isNeedForegroundMonitor",
         [&] { return SDK::setForegroundMonitor(true) && SDK::isNeedForegroundMonitor(); }, C + "foregroundmonitor"},
        {"setManagementClientIsChecked:", [&] { return SDK::setManagementClientIsChecked(true); }, C + "isCheckMClient"},
        {"getPagesDocuments",
         [&] {
             Value documents = Value::array({"a.pages"});
             // The file holds a wrapper around a "documents" key; getPagesDocuments must return
             // only the inner array.
             Value container =
                 NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value::dict({{"documents", documents}}));
             return NSMutableDictionaryqzwriteto::writeToFileWithDictionary(R / C / "Pages_Documents.json", container) &&
                    SDK::getPagesDocuments() == documents;
         },
         C + "Pages_Documents.json"},
        {"setPagesFileMD5: / getPagesFileMD5",
         [&] { return SDK::setPagesFileMD5("abc") && SDK::getPagesFileMD5() == "abc"; }, C + "Pages_FileMD5.json"},
        {"removePagesFileMD5", [&] { SDK::removePagesFileMD5(); return !SDK::getPagesFileMD5(); },
         C + "Pages_FileMD5.json", false},
        // Filter lists and keywords
        {"setFilterKeyWords:", [&] { return SDK::setFilterKeyWords(keywordDocument("secret")); },
         C + "keyword/common_keyword.json"},
        {"removeAllFilterWeyWords",
         [&] { return SDK::removeAllFilterWeyWords() && text(C + "keyword/common_keyword.json") == Value(""); },
         C + "keyword/common_keyword.json"},
        {"setBlackWhiteURLs:", [&] { return SDK::setBlackWhiteURLs(std::string(R"({"black":[]})")); },
         C + "common_url_blackwhite.json"},
        {"removeAllBlackWhiteURLs",
         [&] { return SDK::removeAllBlackWhiteURLs() && text(C + "common_url_blackwhite.json") == Value(""); },
         C + "common_url_blackwhite.json"},
        {"setBlackWhiteBSSIDs:", [&] { return SDK::setBlackWhiteBSSIDs(std::string(R"({"black":[]})")); },
         C + "common_bssid_blackwhite.json"},
        {"removeAllBlckWhiteBSSIDs",
         [&] { return SDK::removeAllBlckWhiteBSSIDs() && text(C + "common_bssid_blackwhite.json") == Value(""); },
         C + "common_bssid_blackwhite.json"},
        {"saveKeywordFile:",
         [&] {
             // The source lies outside the container under root(); the entry is expected to copy
             // it to common_keyword.json.
             write(root() / "received-keywords.json", keywordDocument("copied"));
             return SDK::saveKeywordFile((root() / "received-keywords.json").string());
         },
         C + "keyword/common_keyword.json"},
        {"getKeywordPhraes", [&] { return SDK::getKeywordPhraes()["content"]["column"] == Value::array(); }, C + "keyword/keyword.sqlite"},
        {"saveReplaceKeywordText:", [&] { return SDK::saveReplaceKeywordText(std::string("***")); },
         C + "replaceKeyword/replaceKeyword.json"},
        // What the engine leaves in the container
        {"chatHistory:",
         [&] {
             // The log folder is made here, ahead of writeToFile, unlike the write helper which
             // makes parents itself. The next rows write into the same folder.
             fs::create_directories(R / A / "log");
             return NSStringqzwriteto::writeToFile(R / A / "log/chat.log", "chat") && SDK::chatHistory(kApp) == Value("chat");
         },
         A + "log/chat.log"},
        {"keywordLog:",
         [&] {
             return NSStringqzwriteto::writeToFile(R / A / "log/keyword.log", "kw") && SDK::keywordLog(kApp) == Value("kw");
         },
         A + "log/keyword.log"},
        {"urlHistory:",
         [&] { return NSStringqzwriteto::writeToFile(R / A / "log/url.log", "url") && SDK::urlHistory(kApp) == Value("url"); },
         A + "log/url.log"},
        {"qzeLog:", [&] { write(R / A / "log/qzelog.txt", "engine"); return SDK::qzeLog(kApp) == "engine"; },
         A + "log/qzelog.txt"},
        {"qzeLogClean:", [&] { SDK::qzeLogClean(kApp); return true; }, A + "log/qzelog.txt", false},
        {"getRecordChatFilePath:",
         [&] {
             // Only the chat folder is made; the entry is expected to answer the chatbak path
             // inside it, and the row expects chatbak to exist afterwards.
             fs::create_directories(R / "group/chat" / kApp / "chat");
             return SDK::getRecordChatFilePath(kApp) == (R / "group/chat" / kApp / "chat/chatbak").string();
         },
         std::string("group/chat/") + kApp + "/chat/chatbak"},
        {"qzeDemoGetRecordChatFilePath:",
         [&] { return SDK::qzeDemoGetRecordChatFilePath(kApp) == (R / "group/chat" / kApp / "chat/chatbak").string(); },
         std::string("group/chat/") + kApp + "/chat/chatbak"},
        {"clearRecordChatFile:", [&] { return SDK::clearRecordChatFile(kApp); },
         std::string("group/chat/") + kApp + "/chat/chatbak", false},
        {"screenshotFilePath:",
         [&] {
             // One screenshot is planted so that the next row, cleanScreenshotFile, has something
             // to delete.
             write(R / A / "screenfile/1.png", "png");
             return SDK::screenshotFilePath(kApp) == (R / A / "screenfile").string();
         },
         A + "screenfile/1.png"},
        {"cleanScreenshotFile:", [&] { return SDK::cleanScreenshotFile(kApp); }, A + "screenfile/1.png", false},
        {"getAppActionAuditContent", [&] { return SDK::getAppActionAuditContent().isNothing(); },
         "group/dir/Trendex/tavrix_Trendex.db", false},
        {"getGroupPathTavrixCrashFolder",
         [&] { return SDK::getGroupPathTavrixCrashFolder() == (R / "group/dir/tavrixCrash").string(); },
         "group/dir/tavrixCrash"},
        {"getGroupPathTavrixCrashFilePathWithBundleID:",
         [&] {
             return SDK::getGroupPathTavrixCrashFilePathWithBundleID(std::string(kApp)) ==
                    (R / "group/dir/tavrixCrash" / (std::string("qzcrash_") + kApp + ".log")).string();
         },
         std::string("group/dir/tavrixCrash/qzcrash_") + kApp + ".log"},
        {"getGateWayVersionFile",
         [&] { return SDK::getGateWayVersionFile() == (R / "group/dir/qzGateWayVersion").string(); },
         "group/dir/qzGateWayVersion"},
        {"getAppControledListFilePath",
         [&] { return SDK::getAppControledListFilePath() == (R / C / "appControledList").string(); },
         C + "appControledList"},
        // Engine update and group maintenance
        {"updateEngin:success:failure:",
         [&] {
             // Builds an engine package in root(): a qze.framework folder with version 9.0,
             // zipped, with a sha256sum file beside the zip.
             fs::path work = root() / "package";
             write(work / "qze.framework/libtavrix.ver", "9.0");
             auto zipped = peer::run("cd '" + work.string() + "' && zip -qr ../engine.zip qze.framework && cd .. && "
                                     "sha256sum engine.zip > engine.zip.sha256");
             bool succeeded = false;
             // Only success is observed; the failure callback is null. The row also needs the
             // shell step to have exited 0 and the version to read 9.0 afterwards.
             SDK::updateEngin(root() / "engine.zip", [&] { succeeded = true; }, nullptr);
             return zipped.first == 0 && succeeded && SDK::qzeVersion() == "9.0";
         },
         C + "qze.framework/libtavrix.ver"},
        {"backUpOldGroupVersion", [&] { return SDK::backUpOldGroupVersion() == 0; }, ""},
        {"copySandboxFileFrom:to:", [&] { return SDK::copySandboxFileFrom(kApp, (root() / "copied").string()); },
         root() / "copied" / "config" / "config.json"},
        {"clearAllAppPolicy", [&] { SDK::clearAllAppPolicy(); return true; }, "group", false},
        {"removeContentsOfGroup",
         [&] {
             // A loose file and a fresh remote_server give the group content. The entry must empty
             // R but keep it, since is_empty also requires R to exist.
             write(R / "loose.txt", "x");
             return SDK::setRemoteServer("again") && SDK::removeContentsOfGroup() && fs::is_empty(R);
         },
         "group", false},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.call()) << row.entry;
        // Rows rooted in the sandbox documents or in root() carry absolute paths and are checked
        // as they are.
        fs::path where = row.file.is_absolute() ? row.file : R / row.file;
        // The presence check runs even when the call failed, so one broken entry can report twice.
        EXPECT_EQ(fs::exists(where), row.present) << row.entry << " at " << where;
    }
}

}  // namespace
}  // namespace veskit::test
