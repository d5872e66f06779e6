// The request object against the loopback HTTPS server: headers and the
// Authorization record, the query, bodies and uploads, reply routing, trust,
// test modes and bad replies.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>

#include "common/QZAppStatus.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Crypto.h"
#include "platform/ui/Device.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/network/QZRequestTest.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using requests_test::json;
using requests_test::Recorder;
using test::ScriptedReply;

constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";              // AppCenterAppList, POST
constexpr const char* kConfigPath = "/tavrix/ryn/base/rest/getAppConfig";   // requestGetConfig, GET
constexpr const char* kUploadPath = "/tavrix/ryn/device/rest/saveFeedback";  // requestSaveFeedback, multipart

// std::getline drops a final empty field, so a trailing separator adds it back. For example,
// "a|b|" gives {"a","b",""} and "a||b" gives {"a","","b"}. An empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

class RequestTest : public requests_test::RequestFixture {
protected:
    // Triple-DES CBC decryption of a header value by the openssl tool, with the key settings' key and IV.
    std::string decrypt(const std::string& base64) {
        // openssl takes -K and -iv as hex, so the key settings' texts are hex-encoded byte for
        // byte.
        auto hex = [](const std::string& text) { return security::hexEncode(security::asBytes(text)); };
        fs::path in = root() / "openssl-in", out = root() / "openssl-out";
        // The base64 goes in with a newline, and -a -A has openssl read it as a single base64
        // line. The decrypted text is read back from the out file.
        EXPECT_TRUE(foundation::files::writeFileAtomic(in, base64 + "\n"));
        std::vector<std::string> words = {"openssl", "enc", "-d", "-des-ede3-cbc", "-a", "-A",
                                          "-K", hex(QZKeySettings::text("TripleDESKey")),
                                          "-iv", hex(QZKeySettings::text("TripleDESIV"))};
        EXPECT_TRUE(test::runProgram(words, in, out)) << "openssl could not decrypt";
        return test::readFileBytes(out);
    }

    // requestWithName gives null for unknown names, and the check reports which name failed.
    std::shared_ptr<QZRequest> named(const std::string& name) {
        auto request = QZRequest::requestWithName(name);
        EXPECT_TRUE(request) << name;
        return request;
    }

    // Sends AppCenterAppList and returns what the server received.
    test::RecordedRequest sendList(const std::function<void(QZRequest&)>& configure = {}) {
        // The reply is registered afresh on every call. The server keeps all requests on the path
        // across calls within one test, so the last one is the one this call sent.
        server_->on("POST", kListPath, json(R"({"code":0})"));
        auto request = named("AppCenterAppList");
        if (configure) configure(*request);
        run(request);
        auto seen = server_->requests(kListPath);
        return seen.empty() ? test::RecordedRequest{} : seen.back();
    }

    // This reads the test clock that advance() moves, so it matches the time field the request
    // signs as long as both fall in the same second.
    std::string wallSeconds() {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                  clock().wallNow().time_since_epoch()).count());
    }
};

// Which headers go with which flags, and what they hold.
TEST_F(RequestTest, HeaderMatrix) {
    // Push requests carry Basic authorization built from a fixed user name and the key settings'
    // push password.
    const std::string basic = "Basic " + NSStringEncrypto::encodeBase64("pellora:" + QZKeySettings::text("PushBasicPassword"));
    const struct {
        bool isPush, isUploadPhoto, isdeviceToken;
        ui::UserInterfaceIdiom idiom;
    } cases[] = {
        {false, false, false, ui::UserInterfaceIdiom::Phone},
        {false, false, false, ui::UserInterfaceIdiom::Pad},
        {false, false, false, ui::UserInterfaceIdiom::Unspecified},
        {false, true, false, ui::UserInterfaceIdiom::Phone},
        {false, false, true, ui::UserInterfaceIdiom::Pad},
        {true, false, false, ui::UserInterfaceIdiom::Phone},
        {true, true, true, ui::UserInterfaceIdiom::Pad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "push " << c.isPush << " upload " << c.isUploadPhoto << " erase "
                                        << c.isdeviceToken << " idiom " << static_cast<int>(c.idiom));
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        // Both tokens are set before every case, because a case with isdeviceToken clears the
        // stored session token.
        store().setDeviceEraseToken("erase-token");
        store().setSessionToken("session-1");
        auto seen = sendList([&](QZRequest& r) {
            r.setIsPush(c.isPush);
            r.setIsUploadPhoto(c.isUploadPhoto);
            r.setIsdeviceToken(c.isdeviceToken);
        });

        // A push request sends only the Basic Authorization header: no RYN, version or
        // connectToken, and the stored session token stays as it was.
        if (c.isPush) {
            EXPECT_EQ(seen.header("Authorization"), basic);
            EXPECT_FALSE(seen.header("RYN"));
            EXPECT_FALSE(seen.header("version"));
            EXPECT_FALSE(seen.header("connectToken"));
            EXPECT_EQ(store().sessionToken(), "session-1") << "a push request leaves the session alone";
            continue;
        }
        ASSERT_TRUE(seen.header("Authorization"));
        ASSERT_TRUE(seen.header("RYN"));
        // RYN decrypts to "2|0|0" for the Pad idiom and to "1|0|0" for every other idiom,
        // Unspecified included.
        EXPECT_EQ(decrypt(*seen.header("RYN")), c.idiom == ui::UserInterfaceIdiom::Pad ? "2|0|0" : "1|0|0");
        // The version header is left out exactly when isUploadPhoto is set, and connectToken is
        // sent only with isdeviceToken.
        EXPECT_EQ(seen.header("version"), c.isUploadPhoto ? std::nullopt : std::optional<std::string>("v2.0.8"));
        EXPECT_EQ(seen.header("connectToken"),
                  c.isdeviceToken ? std::optional<std::string>("erase-token") : std::nullopt);
        auto fields = split(decrypt(*seen.header("Authorization")), '|');
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[3], "session-1") << "signed with the token stored before the start";
        // With isdeviceToken the stored session token is emptied once the request is made, but the
        // record already holds the old one.
        EXPECT_EQ(store().sessionToken(), c.isdeviceToken ? "" : "session-1");
    }
}

// The seven fields of the Authorization record, signed-in, signed-out and embedded.
TEST_F(RequestTest, AuthorizationRecordFields) {
    const std::string uuid = QZGlobalValue::uuid();
    const std::string version = QZGlobalValue::appVersion();
    ASSERT_FALSE(uuid.empty());
    ASSERT_FALSE(version.empty());

    // Nobody signed in: user id "-1", no token, no company code.
    {
        // The seven fields, in order, are: user id, "iOS", device uuid, session token, wall-clock
        // seconds, app version and company code. Signed out, these are "-1", an empty token and
        // "(null)".
        auto record = split(decrypt(*sendList().header("Authorization")), '|');
        EXPECT_EQ(record, (std::vector<std::string>{"-1", "iOS", uuid, "", wallSeconds(), version, "(null)"}));
    }
    // Signed in; an empty user id counts as none.
    store().setClientUserId("");
    // authorizationEnc builds the record without sending anything, so the fields can be checked
    // directly.
    EXPECT_EQ(split(decrypt(QZRequest::requestWithName("login")->authorizationEnc()), '|')[0], "-1");
    store().setClientUserId("42");
    store().setSessionToken("tok-9");
    store().setLoginCompanyCode("acme");
    // The clock moves 90 seconds, so the time field must differ from the earlier record and follow
    // the test clock.
    advance(std::chrono::seconds(90));
    EXPECT_EQ(split(decrypt(QZRequest::requestWithName("login")->authorizationEnc()), '|'),
              (std::vector<std::string>{"42", "iOS", uuid, "tok-9", wallSeconds(), version, "acme"}));

    // Embedded in a calling application: the calling side's values, absent ones "(null)", no "-1".
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::PortalIsFramework);
    store().setSdkClientsessionToken("sdk-token");
    store().setSdkDeviceId("sdk-device");
    EXPECT_EQ(split(decrypt(QZRequest::requestWithName("login")->authorizationEnc()), '|'),
              (std::vector<std::string>{"(null)", "iOS", "sdk-device", "sdk-token", wallSeconds(), version, "(null)"}));
}

// "?attrValArr=" appears only with parameters, as percent-encoded compact JSON.
TEST_F(RequestTest, ParametersTravelAsEncodedJsonQuery) {
    // With no parameters, the target is the bare path with no query at all.
    EXPECT_EQ(sendList().target, kListPath);

    auto seen = sendList([](QZRequest& r) {
        r.setParameters({{"Screen.OperateType", "screenshot"}, {"ip", "10.1.2.3"}, {"name", "a b"}});
    });
    // rfind at position 0 is a prefix test. The query starts with the given key first, braces and
    // quotes are percent-encoded, and ':' and '.' are left as they are.
    EXPECT_EQ(seen.target.rfind(std::string(kListPath) + "?attrValArr=%7B%22Screen.OperateType%22:%22screenshot%22", 0),
              0u)
        << seen.target;
    EXPECT_NE(seen.target.find("a%20b"), std::string::npos) << seen.target;
    // Decoded, the query value is compact JSON with the keys in the order given.
    EXPECT_EQ(seen.queryValue("attrValArr"), R"({"Screen.OperateType":"screenshot","ip":"10.1.2.3","name":"a b"})");
}

// JSON POST bodies, GET query fields.
TEST_F(RequestTest, BodiesByMethod) {
    // POST without a body sends "{}".
    auto empty = sendList();
    // A POST without a body still sends the text {} as application/json.
    EXPECT_EQ(empty.body, "{}");
    EXPECT_EQ(empty.method, "POST");
    EXPECT_EQ(empty.header("Content-Type"), "application/json");

    server_->on("POST", "/tavrix/ryn/app/rest/v1/detail", json(R"({"code":0})"));
    auto detail = named("getTheAppDetailMessage");
    detail->setHttpBody({{"pkgName", "com.example.mail"}, {"versionCode", 7}, {"apps", Value::array({1, "x"})}});
    run(detail);
    // The body is compared as parsed values, so key order and spacing in the sent text do not
    // matter.
    EXPECT_EQ(Value::fromJson(only("/tavrix/ryn/app/rest/v1/detail").body),
              Value::dict({{"pkgName", "com.example.mail"}, {"versionCode", 7}, {"apps", Value::array({1, "x"})}}));

    // GET: the body's fields become query fields, after the parameters.
    server_->on("GET", kConfigPath, json(R"({"code":0})"));
    auto config = named("requestGetConfig");
    // The value "a&b" has to reach the server as one query field. queryValue returns it decoded,
    // which shows the & was encoded.
    config->setHttpBody({{"startNo", 3}, {"tag", "a&b"}});
    config->setParameters({{"k", "v"}});
    run(config);
    auto seen = only(kConfigPath);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.queryValue("startNo"), "3");
    EXPECT_EQ(seen.queryValue("tag"), "a&b");
    // In a GET, the parameters still go into attrValArr, alongside the body's fields.
    EXPECT_EQ(seen.queryValue("attrValArr"), R"({"k":"v"})");
    EXPECT_TRUE(seen.body.empty());

    // A body that JSON cannot carry fails without sending.
    auto bad = named("AppCenterAppList");
    // Raw bytes have no JSON form, so the request fails with BodyNotSerializable before sending.
    // The server count stays at the one request from the first sendList.
    bad->setHttpBody({{"bytes", Value(foundation::Data{1, 2, 3})}});
    auto recorder = run(bad);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), static_cast<std::int64_t>(QZRequestErrorCode::BodyNotSerializable));
    EXPECT_EQ(server_->requests(kListPath).size(), 1u);
}

// Multipart uploads: the lone "file" field, parts from bytes and from a path, bad items skipped.
TEST_F(RequestTest, MultipartUploads) {
    server_->on("POST", kUploadPath, json(R"({"code":0})"));
    // An upload without a body still sends one empty part named "file", with no file name.
    run(named("requestSaveFeedback"));
    {
        auto seen = only(kUploadPath);
        ASSERT_EQ(seen.parts.size(), 1u);
        EXPECT_EQ(seen.parts[0].name, "file");
        EXPECT_EQ(seen.parts[0].content, "");
        EXPECT_EQ(seen.parts[0].filename, "");
    }

    const fs::path logArchive = root() / "logs.zip";
    // The length 12 is passed explicitly so the whole byte string is written as it is.
    ASSERT_TRUE(foundation::files::writeFileAtomic(logArchive, std::string("PK\x03\x04 archive", 12)));
    auto upload = named("requestSaveFeedback");
    upload->setParameters({{"DeviceFeedback.Comment", "slow"}});
    // Of the six items, only two become parts. file is read from disk because its dataType is
    // localFile, and photo is sent from its bytes. An item without mimeType is skipped, and so are
    // a path without localFile, bytes marked localFile, and a localFile path that does not exist.
    upload->setHttpBody({
        {"file", Value::dict({{"data", logArchive.string()}, {"fileName", "log.zip"}, {"mimeType", "application/zip"},
                              {"dataType", "localFile"}})},
        {"photo", Value::dict({{"data", Value(foundation::Data{0x89, 'P', 'N', 'G'})}, {"fileName", "p.png"},
                               {"mimeType", "image/png"}})},
        {"noMime", Value::dict({{"data", Value(foundation::Data{1})}, {"fileName", "x.bin"}})},
        {"pathWithoutLocalFile", Value::dict({{"data", "/etc/hostname"}, {"fileName", "h"}, {"mimeType", "text/plain"}})},
        {"bytesAsLocalFile", Value::dict({{"data", Value(foundation::Data{1})}, {"fileName", "y"},
                                          {"mimeType", "text/plain"}, {"dataType", "localFile"}})},
        {"missingFile", Value::dict({{"data", (root() / "absent.zip").string()}, {"fileName", "z"},
                                     {"mimeType", "application/zip"}, {"dataType", "localFile"}})},
    });
    upload->setIsUploadPhoto(true);
    // The skipped items do not fail the request; it still finishes once.
    EXPECT_EQ(run(upload)->finished, 1);
    auto all = server_->requests(kUploadPath);
    // Two requests in all: the empty upload first, then this one.
    ASSERT_EQ(all.size(), 2u);
    const auto& seen = all[1];
    ASSERT_EQ(seen.parts.size(), 2u);
    const auto* file = seen.part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename, "log.zip");
    EXPECT_EQ(file->contentType, "application/zip");
    EXPECT_EQ(file->content, std::string("PK\x03\x04 archive", 12));
    const auto* photo = seen.part("photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->filename, "p.png");
    EXPECT_EQ(photo->contentType, "image/png");
    EXPECT_EQ(photo->content, "\x89PNG");
    // Multipart uploads still carry the parameters in the query, and isUploadPhoto drops the
    // version header as it does for JSON requests.
    EXPECT_EQ(seen.queryValue("attrValArr"), R"({"DeviceFeedback.Comment":"slow"})");
    EXPECT_FALSE(seen.header("version"));
}

// A router that registers a fixed set of codes and records what it is
// offered. By default it acts on the reply itself (it chooses no outcome);
// `choose` settles the offer while the router handles it.
struct FakeRouter : QZRequestReplyRouter {
    std::set<std::int64_t> codes;
    // Each handled offer is recorded with its code and its time stamp as received, as a Value, so
    // a text time stamp stays text.
    std::vector<std::pair<std::int64_t, Value>> taken;  // code, time stamp
    QZReplyOffer lastOffer;
    std::shared_ptr<QZRequest> lastRequest;
    std::function<void(QZReplyOffer&)> choose;
    bool offMain = false;

    bool shouldHandle(std::int64_t code) const override { return codes.count(code) != 0; }
    // The offer is recorded first, and then choose, if set, settles it. The offer and request are
    // kept afterwards, which keeps the request alive until a test resets them.
    void handle(const std::shared_ptr<QZRequest>& request, const Value&, QZReplyOffer offer) override {
        offMain |= !dispatch::isMainThread();
        taken.emplace_back(offer.code, offer.timeStamp);
        if (choose) choose(offer);
        lastOffer = std::move(offer);
        lastRequest = request;
    }
};

// Who hears a reply: the registry or the delegate, by code and application status.
TEST_F(RequestTest, ReplyRouting) {
    auto router = std::make_shared<FakeRouter>();
    // Only codes 30 and 93 go to this router; any other code reaches the delegate.
    router->codes = {30, 93};
    QZRequest::setReplyRouter(router);

    const struct {
        const char* reply;
        QZAppStatus status;
        bool toRouter;
    } cases[] = {
        {R"({"code":30,"timestamp":"1700000000"})", QZAppStatus::Home, true},
        {R"({"code":"30","timestamp":"1700000000"})", QZAppStatus::GestureUnlock, true},
        {R"({"code":30,"timestamp":"1700000000"})", QZAppStatus::Login, false},
        {R"({"code":93,"timestamp":"1700000001","token":"new-token"})", QZAppStatus::Login, true},
        {R"({"code":31})", QZAppStatus::Home, false},
        {R"({"message":"no code"})", QZAppStatus::Home, false},
        {R"({"code":null})", QZAppStatus::GestureUnlock, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reply << " status " << c.status);
        QZAppStatusStore::set(c.status);
        server_->on("POST", kListPath, json(c.reply));
        const auto takenBefore = router->taken.size();
        auto request = named("AppCenterAppList");
        auto recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
        request->start();
        // The wait ends on either outcome, because a routed reply never calls the delegate here:
        // choose is unset, so the offer is never settled.
        ASSERT_TRUE(runUntil([&] { return recorder->calls() > 0 || router->taken.size() > takenBefore; }));
        dispatch::mainloop::drain();
        EXPECT_EQ(router->taken.size() - takenBefore, c.toRouter ? 1u : 0u);
        EXPECT_EQ(recorder->calls(), c.toRouter ? 0 : 1);
        if (!c.toRouter) {
            EXPECT_EQ(recorder->finished, 1);
            EXPECT_EQ(recorder->result, Value::fromJson(c.reply));
            auto code = request->resultCode();
            // resultCode has a value exactly when the reply holds a non-null code.
            if (Value::fromJson(c.reply)->has("code") && !(*Value::fromJson(c.reply))["code"].isNull())
                EXPECT_TRUE(code.has_value());
            else
                EXPECT_FALSE(code.has_value()) << "a reply without code is never a success code";
        }
    }
    EXPECT_FALSE(router->offMain);
    // Three cases went to the router. The third is the code-93 reply, whose time stamp is kept as
    // the text it was sent as.
    ASSERT_EQ(router->taken.size(), 3u);
    EXPECT_EQ(router->taken[2].first, 93);
    EXPECT_EQ(router->taken[2].second, Value("1700000001"));
    EXPECT_EQ(store().sessionToken(), "new-token") << "the erase reply's token is stored";
    // A login request that was never sent has not succeeded, whatever earlier requests did.
    EXPECT_FALSE(QZRequest::requestWithName("login")->requestSucceeded());
}

// What the registry does with a taken reply: send it again (the caller hears
// once, about the repeated request), or end it with the failure callback.
TEST_F(RequestTest, RegistryContinuations) {
    auto router = std::make_shared<FakeRouter>();
    router->codes = {30};
    QZRequest::setReplyRouter(router);
    QZAppStatusStore::set(QZAppStatus::Home);
    int sent = 0;
    // The counter makes the first reply code 30, which the router takes, and every later reply a
    // success.
    server_->on("POST", kListPath, [&](const test::RecordedRequest&) {
        return json(++sent == 1 ? R"({"code":30})" : R"({"code":0,"data":[]})");
    });

    // Re-send: the body keeps its fields, "token" becomes the stored session token.
    router->choose = [this](QZReplyOffer& offer) {
        store().setSessionToken("fresh");
        offer.success(nullptr);
    };
    auto recorder = std::make_shared<Recorder>();
    {
        auto request = named("AppCenterAppList");
        request->setHttpBody({{"pageNo", 1}, {"token", "old"}});
        request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
        request->start();
    }  // the caller keeps no reference
    ASSERT_TRUE(runUntil([&] { return recorder->calls() > 0; }));
    dispatch::mainloop::drain();
    ASSERT_EQ(router->taken.size(), 1u);
    auto all = server_->requests(kListPath);
    ASSERT_EQ(all.size(), 2u);
    // The re-sent body keeps pageNo, and its token field is replaced by the newly stored "fresh".
    EXPECT_EQ(Value::fromJson(all[1].body), Value::dict({{"pageNo", 1}, {"token", "fresh"}}));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(recorder->failed, 0);
    EXPECT_EQ(recorder->result["code"], Value(0));

    // The request has answered: a late continuation changes nothing.
    router->lastOffer.failure(foundation::Error::make("late", 30));
    router->lastOffer.success(nullptr);
    dispatch::mainloop::drain();
    EXPECT_EQ(recorder->calls(), 1);
    EXPECT_EQ(server_->requests(kListPath).size(), 2u);

    // End: the failure callback runs with the registry's error.
    sent = 0;
    router->choose = [](QZReplyOffer& offer) { offer.failure(foundation::Error::make("token invalid", 30)); };
    auto ended = run(named("AppCenterAppList"));
    ASSERT_EQ(ended->failed, 1);
    EXPECT_EQ(ended->error->code(), 30);
    EXPECT_FALSE(ended->offMain);
    EXPECT_FALSE(router->offMain);
}

// Callbacks run on the main thread whatever thread started the request; the
// request outlives the caller's reference; a vanished delegate hears nothing.
TEST_F(RequestTest, CallbacksAndLifetime) {
    server_->on("POST", kListPath, json(R"({"code":0})"));
    auto recorder = std::make_shared<Recorder>();
    // The request is created and started on a background queue. Its callback must still arrive on
    // the main thread.
    dispatch::Queue::global().async([recorder] {
        auto request = QZRequest::requestWithName("AppCenterAppList");
        request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
        request->start();
    });
    ASSERT_TRUE(runUntil([&] { return recorder->calls() > 0; }));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_FALSE(recorder->offMain);

    // The delegate goes away before the reply: no callback; the request is released once done.
    auto gone = std::make_shared<Recorder>();
    int called = 0;
    std::weak_ptr<QZRequest> weakRequest;
    {
        auto request = named("AppCenterAppList");
        weakRequest = request;
        request->setDelegate(gone, &Recorder::didFinish, &Recorder::didFail);
        // The selectors are set, but the delegate is gone before the reply, so neither of them
        // runs.
        request->setDidFinishSelector([&](QZRequest&) { ++called; });
        request->setDidFailSelector([&](QZRequest&) { ++called; });
        request->start();
    }
    gone.reset();
    // Right after start, the running transfer alone holds the request. Once it ends, the weak
    // pointer expires.
    EXPECT_FALSE(weakRequest.expired()) << "the transfer keeps the request alive";
    ASSERT_TRUE(runUntil([&] { return weakRequest.expired(); }));
    EXPECT_EQ(called, 0);
    // The request was still sent even though nobody hears its reply.
    EXPECT_EQ(server_->requests(kListPath).size(), 2u);
}

TEST_F(RequestTest, UnknownNamesGiveNoRequest) {
    // Class names registered in the request class registry, and near misses of real names, are not
    // names requestWithName accepts.
    for (const char* name : {"noSuchRequest", "", "QZRequestLogin", "QZRequestGetChangeOfApps", "QZRequestTest",
                             "requestTest", "getChanges"})
        EXPECT_EQ(QZRequest::requestWithName(name), nullptr) << name;
    EXPECT_TRUE(server_->requests().empty());
}

// Untrusted certificates fail the request; the pinned CA makes it pass.
TEST_F(RequestTest, ServerTrust) {
    server_->on("POST", kListPath, json(R"({"code":0})"));
    // Passing nullopt puts the client back on the machine's own store, which does not hold the
    // test CA.
    net::HttpClient::shared().setSystemCaFile(std::nullopt);  // the machine's store does not know the test CA

    auto refused = run(named("AppCenterAppList"));
    ASSERT_EQ(refused->failed, 1);
    EXPECT_EQ(refused->error->code(), static_cast<std::int64_t>(QZRequestErrorCode::ServerCertificateUntrusted));
    // The connection fails before any HTTP request is made, so the server records nothing.
    EXPECT_TRUE(server_->requests().empty());

    // Pinning on, with the verified downloaded certificate being the server's CA.
    const fs::path cert = foundation::sandbox::documents() / "cert" / "cacertNet.cer";
    fs::create_directories(cert.parent_path());
    ASSERT_TRUE(foundation::files::writeFileAtomic(cert, server_->caCertDer()));
    store().setIsCertCorrect(true);
    QZProjectInfo::sharedInstance().setSslCheckEnabled(true);
    auto pinned = run(named("AppCenterAppList"));
    EXPECT_EQ(pinned->finished, 1);

    // A self-signed server is refused even with pinning on.
    test::HttpsTestServer selfSigned(test::HttpsTestServer::Certificate::SelfSigned);
    selfSigned.on("POST", kListPath, json(R"({"code":0})"));
    // The address now points at a second server whose certificate is self-signed. The server
    // records no request, so the connection was refused before any request was sent.
    QZLocalPersistenceUtil::setObject(Value(selfSigned.baseUrl()), QZSettingsKey::IPTextField);
    auto other = run(named("AppCenterAppList"));
    EXPECT_EQ(other->failed, 1);
    EXPECT_TRUE(selfSigned.requests().empty());
    // Shared instances are reset while the self-signed server still exists, so the shared client
    // closes its connections before that server goes away.
    foundation::SharedInstances::resetAll();
}

// A request whose transfer gives up after a fraction of a second.
class QuickTimeoutRequest : public QZEndpointRequest {
public:
    // This uses the same endpoint as AppCenterAppList, so the handler on kListPath answers it.
    QuickTimeoutRequest() : QZEndpointRequest(QZRequestAppCenterAppList::kEndpoint) {}

protected:
    // 300 ms is well below the 1500 ms delay of the slow reply used with this request.
    std::chrono::milliseconds timeoutInterval() const override { return std::chrono::milliseconds(300); }
};

// Accepts one connection on loopback and closes it at once.
class ClosingListener {
public:
    ClosingListener() {
        // Binding to port 0 has the kernel pick a free port, which getsockname then reads back.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            // Only one connection is accepted, and it is closed without a byte being sent.
            int client = ::accept(fd_, nullptr, nullptr);
            if (client >= 0) ::close(client);
        });
    }
    // shutdown wakes an accept still blocked when no client came, so the join below can return.
    ~ClosingListener() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Bad replies take the failure path with an error, never the success path.
TEST_F(RequestTest, BadRepliesFail) {
    auto withType = [](std::string body, std::string type) {
        ScriptedReply reply = json(std::move(body));
        reply.contentType = std::move(type);
        return reply;
    };
    // closeConnection has the server close the connection early, which the request sees as a lost
    // connection.
    ScriptedReply truncated = json(R"({"code":0,"data":"long"})");
    truncated.closeConnection = true;
    ScriptedReply slow = json(R"({"code":0})");
    slow.delay = std::chrono::milliseconds(1500);
    ScriptedReply serverError = json(R"({"code":0})");
    serverError.status = 500;

    const struct {
        const char* what;
        ScriptedReply reply;
        QZRequestErrorCode expected;
    } cases[] = {
        {"html page", withType("<html>down</html>", "text/html"), QZRequestErrorCode::CannotParseResponse},
        {"empty body", json(""), QZRequestErrorCode::CannotParseResponse},
        {"raw NUL after a whole reply", json(std::string("{\"code\":0}\0garbage", 18)),
         QZRequestErrorCode::CannotParseResponse},
        {"array", json("[1,2,3]"), QZRequestErrorCode::UnexpectedReply},
        {"number", json("42"), QZRequestErrorCode::UnexpectedReply},
        {"code object", json(R"({"code":{"x":1}})"), QZRequestErrorCode::UnexpectedReply},
        {"code text", json(R"({"code":"ok"})"), QZRequestErrorCode::UnexpectedReply},
        {"binary type", withType(R"({"code":0})", "application/octet-stream"),
         QZRequestErrorCode::UnacceptableContentType},
        {"status 500", serverError, QZRequestErrorCode::BadServerResponse},
        {"truncated", truncated, QZRequestErrorCode::NetworkConnectionLost},
        {"time-out", slow, QZRequestErrorCode::TimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_->on("POST", kListPath, c.reply);
        // Only the time-out case gets the short time-out: a loaded machine may take longer than it to answer.
        const bool timeOutCase = c.expected == QZRequestErrorCode::TimedOut;
        // Every other case uses the request's normal time-out, so a slow machine cannot turn those
        // cases into time-outs.
        auto recorder = run(timeOutCase ? std::make_shared<QuickTimeoutRequest>() : named("AppCenterAppList"));
        EXPECT_EQ(recorder->failed, 1);
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->code(), static_cast<std::int64_t>(c.expected)) << recorder->error->description();
    }

    // A 50 MB reply: the transfer stops at the client's limit and the request fails once.
    server_->on("POST", kListPath, json(R"({"code":0,"data":")" + std::string(50u << 20, 'x') + R"("})"));
    auto huge = run(named("AppCenterAppList"));
    EXPECT_EQ(huge->failed, 1);
    ASSERT_TRUE(huge->error);
    EXPECT_NE(huge->error->description().find("larger than 32 MB"), std::string::npos) << huge->error->description();

    // A server that closes the connection without answering.
    ClosingListener closing;
    QZLocalPersistenceUtil::setObject(Value(closing.baseUrl()), QZSettingsKey::IPTextField);
    auto recorder = run(named("AppCenterAppList"));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_TRUE(recorder->error);
}

// Test modes: simulated outcomes after the delay, without a server.
TEST_F(RequestTest, SimulatedOutcomes) {
    struct FailingRequest : QZRequest {
        // This request is in failure test mode, and its error code 7 is what the delegate must
        // receive.
        int kindOfTest() const override { return kTestFailure; }
        ErrorPtr errorResultForTest() const override { return foundation::Error::make("test", 7); }
    };
    auto recorder = std::make_shared<Recorder>();
    auto ok = std::make_shared<QZRequestTest>();
    ok->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
    ok->start();
    // The simulated reply comes exactly 2 seconds after start on the test clock: nothing at 1999
    // ms, the callback at 2000 ms.
    advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(recorder->calls(), 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(recorder->result, Value::dict({{"signTime", "2016/08/14 12:00"}}));
    EXPECT_TRUE(ok->requestSucceeded());

    auto list = std::make_shared<QZRequestAppListTest>();
    list->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
    list->start();
    advance(std::chrono::seconds(2));
    ASSERT_EQ(recorder->finished, 2);
    // The app-list test mode answers with 8 apps. The last has version "4.6" and the first has
    // size 1234567.
    ASSERT_EQ(recorder->result["apps"].count(), 8u);
    EXPECT_EQ(recorder->result["apps"][7]["version"], Value("4.6"));
    EXPECT_EQ(recorder->result["apps"][0]["size"], Value(1234567));

    auto failing = std::make_shared<FailingRequest>();
    failing->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
    failing->start();
    advance(std::chrono::seconds(2));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->error->code(), 7);
    // A simulated failure reports status 400 and the fixed message of the failure mode.
    EXPECT_EQ(failing->resultStatus(), 400);
    EXPECT_EQ(failing->resultErrorMessage(), "发生未知错误");
    EXPECT_FALSE(recorder->offMain);
    // None of the test modes contacts the server.
    EXPECT_TRUE(server_->requests().empty());
}

// The echo mode sends the signed request only to a loopback echo server.
TEST_F(RequestTest, EchoModeOnlyLocal) {
    struct EchoRequest : QZEndpointRequest {
        EchoRequest() : QZEndpointRequest(QZRequestAppCenterAppList::kEndpoint) {}
        int kindOfTest() const override { return kTestEcho; }
    };
    server_->on("POST", "/echo", json(R"({"code":0})"));
    // The echo target is the loopback test server. The signed request goes there, not to the
    // endpoint's own path.
    QZRequest::setEchoURLString(server_->baseUrl() + "/echo");
    EXPECT_EQ(run(std::make_shared<EchoRequest>())->finished, 1);
    auto seen = only("/echo");
    EXPECT_TRUE(seen.header("Authorization"));
    EXPECT_TRUE(server_->requests(kListPath).empty());

    for (const char* url : {"", "https://echo.example.com/post", "https://127.0.0.1@echo.example.com/",
                            "https://128.0.0.1/echo", "ftp://127.0.0.1/echo", "https://127.0.0.1.example.com/"}) {
        SCOPED_TRACE(url);
        QZRequest::setEchoURLString(url);
        auto recorder = run(std::make_shared<EchoRequest>());
        ASSERT_EQ(recorder->failed, 1);
        EXPECT_EQ(recorder->error->code(), static_cast<std::int64_t>(QZRequestErrorCode::TestTargetNotLocal));
    }
    // Only the first echo request reached any server; each rejected target failed before sending.
    EXPECT_EQ(server_->requests().size(), 1u);
}

// A request whose transfer the test can cancel.
class CancellableRequest : public QZEndpointRequest {
public:
    CancellableRequest() : QZEndpointRequest(QZRequestAppCenterAppList::kEndpoint) {}
    net::Task task;

protected:
    // The task is kept so the test can cancel it. The reply callback holds self, which keeps the
    // request alive until the transfer answers.
    void send(SharedCompletion done) override {
        auto self = std::static_pointer_cast<CancellableRequest>(shared_from_this());
        task = net::HttpClient::shared().send(net::Request::get(baseURLString() + serviceURLSuffix()),
                                              [self, done](net::Response response) {
                                                  self->complete(net::Task(), response, done);
                                              });
    }
};

// A request whose sending forgets to answer.
class ForgetfulRequest : public QZEndpointRequest {
public:
    ForgetfulRequest() : QZEndpointRequest(QZRequestAppCenterAppList::kEndpoint) {}

protected:
    // done is dropped without being called. The request must still answer once, with Cancelled,
    // and log "lost completion", as the cases below expect.
    void send(SharedCompletion) override {}
};

struct MethodRequest : QZEndpointRequest {
    int method;
    explicit MethodRequest(int m) : QZEndpointRequest(QZRequestAppCenterAppList::kEndpoint), method(m) {}
    // Method 7 is none the request knows, so it fails with UnknownMethod.
    int requestMethod() const override { return method; }
};

struct TestModeRequest : QZRequest {
    int kind;
    explicit TestModeRequest(int k) : kind(k) {}
    // Test mode 5 is also unknown, and it too fails with UnknownMethod.
    int kindOfTest() const override { return kind; }
};

// Every way a sending can end gives exactly one answer: one callback, or,
// when the registry acted on the reply, none and one log line. Nothing more
// follows later, and the request is released once it has answered.
TEST_F(RequestTest, EveryPathAnswersExactlyOnce) {
    enum class Heard { Finished, Failed, Nothing };
    auto code = [](QZRequestErrorCode c) { return std::optional<std::int64_t>(static_cast<std::int64_t>(c)); };
    auto router = std::make_shared<FakeRouter>();
    router->codes = {30, 35};
    // Code 35 is ended with a failure, which reaches the delegate. Code 30 is left unsettled, so
    // the delegate hears nothing and only the log line shows the router acted.
    router->choose = [](QZReplyOffer& offer) {
        if (offer.code == 35) offer.failure(foundation::Error::make("no action", 35));  // acts on nothing
    };
    ScriptedReply slow = json(R"({"code":0})");
    slow.delay = std::chrono::milliseconds(1500);
    ScriptedReply serverError = json(R"({"code":0})");
    serverError.status = 500;

    const struct {
        const char* what;
        std::function<std::shared_ptr<QZRequest>()> make;
        ScriptedReply reply;
        Heard heard;
        std::optional<std::int64_t> errorCode;
        bool registry;  // the fake registry is installed and the user signed in
        bool cancel;
    } cases[] = {
        {"success", [this] { return named("AppCenterAppList"); }, json(R"({"code":0})"), Heard::Finished, {}, false,
         false},
        {"no code", [this] { return named("AppCenterAppList"); }, json(R"({"message":"x"})"), Heard::Finished, {},
         false, false},
        {"unknown method", [] { return std::make_shared<MethodRequest>(7); }, json("{}"), Heard::Failed,
         code(QZRequestErrorCode::UnknownMethod), false, false},
        {"unknown test mode", [] { return std::make_shared<TestModeRequest>(5); }, json("{}"), Heard::Failed,
         code(QZRequestErrorCode::UnknownMethod), false, false},
        {"test failure", [] { return std::make_shared<TestModeRequest>(QZRequest::kTestFailure); }, json("{}"),
         Heard::Failed, {}, false, false},
        {"body not JSON",
         [this] {
             auto r = named("AppCenterAppList");
             r->setHttpBody({{"bytes", Value(foundation::Data{1})}});
             return r;
         },
         json("{}"), Heard::Failed, code(QZRequestErrorCode::BodyNotSerializable), false, false},
        {"status 500", [this] { return named("AppCenterAppList"); }, serverError, Heard::Failed,
         code(QZRequestErrorCode::BadServerResponse), false, false},
        {"not JSON", [this] { return named("AppCenterAppList"); }, json("<html>"), Heard::Failed,
         code(QZRequestErrorCode::CannotParseResponse), false, false},
        {"not an object", [this] { return named("AppCenterAppList"); }, json("[1]"), Heard::Failed,
         code(QZRequestErrorCode::UnexpectedReply), false, false},
        {"timed out", [] { return std::make_shared<QuickTimeoutRequest>(); }, slow, Heard::Failed,
         code(QZRequestErrorCode::TimedOut), false, false},
        {"cancelled", [] { return std::make_shared<CancellableRequest>(); }, slow, Heard::Failed,
         code(QZRequestErrorCode::Cancelled), false, true},
        {"answer lost", [] { return std::make_shared<ForgetfulRequest>(); }, json("{}"), Heard::Failed,
         code(QZRequestErrorCode::Cancelled), false, false},
        {"registry acted", [this] { return named("AppCenterAppList"); }, json(R"({"code":30})"), Heard::Nothing, {},
         true, false},
        {"registry acted on nothing", [this] { return named("AppCenterAppList"); }, json(R"({"code":35})"),
         Heard::Failed, 35, true, false},
        {"code not registered", [this] { return named("AppCenterAppList"); }, json(R"({"code":31})"),
         Heard::Finished, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log(root() / (std::string("log-") + c.what));
        QZRequest::setReplyRouter(c.registry ? router : nullptr);
        store().setAppStatus(c.registry ? 4 : 1);
        server_->on("POST", kListPath, c.reply);
        // GET is registered too, because CancellableRequest sends a GET to the same path.
        server_->on("GET", kListPath, c.reply);
        // The router and server keep records across cases, so each case counts only what it adds.
        const auto takenBefore = router->taken.size();
        const auto sentBefore = server_->requests(kListPath).size();

        auto recorder = std::make_shared<Recorder>();
        std::weak_ptr<QZRequest> weak;
        {
            auto request = c.make();
            weak = request;
            request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
            request->start();
            if (c.cancel) {
                // Cancelling only after the server has recorded the request means the transfer is
                // cut during the 1500 ms delay.
                ASSERT_TRUE(runUntil([&] { return server_->requests(kListPath).size() > sentBefore; }));
                std::static_pointer_cast<CancellableRequest>(request)->task.cancel();
            }
        }
        advance(std::chrono::seconds(3));  // the test modes answer after 2 seconds
        if (c.heard == Heard::Nothing)
            ASSERT_TRUE(runUntil([&] { return router->taken.size() > takenBefore; }));
        else
            ASSERT_TRUE(runUntil([&] { return recorder->calls() > 0; }));
        // Nothing more comes: not later, not after any time-out.
        advance(std::chrono::seconds(120));
        // The fake router still holds the last request and offer. Dropping both leaves only the
        // request's own references to decide when it is released.
        router->lastRequest.reset();  // what the fake registry keeps of the request
        router->lastOffer = {};
        // The result of the wait is not checked here, because the expiry is checked right after
        // draining the main loop.
        runUntil([&] { return weak.expired(); }, std::chrono::seconds(3));
        dispatch::mainloop::drain();
        EXPECT_TRUE(weak.expired()) << "released once it has answered";

        EXPECT_EQ(recorder->finished, c.heard == Heard::Finished ? 1 : 0);
        EXPECT_EQ(recorder->failed, c.heard == Heard::Failed ? 1 : 0);
        EXPECT_FALSE(recorder->offMain);
        if (c.errorCode) {
            ASSERT_TRUE(recorder->error);
            EXPECT_EQ(recorder->error->code(), *c.errorCode) << recorder->error->description();
        }
        const auto text = log.text();
        // The log line appears exactly when the router took the reply without settling it. Since
        // find and rfind agree, it appears at most once.
        const auto acted = text.find("the result-code registry acted on code");
        EXPECT_EQ(acted != std::string::npos, c.heard == Heard::Nothing) << text;
        EXPECT_EQ(acted, text.rfind("the result-code registry acted on code"));
        // Only the case whose sending drops its completion logs a lost completion.
        EXPECT_EQ(text.find("lost completion") != std::string::npos, std::string(c.what) == "answer lost");
    }
}

// The real registry: a registered code it acts on in no way ends the request
// through the failure callback, once.
TEST_F(RequestTest, RegistryCodeWithoutActionFailsOnce) {
    // The real router is installed, and code 21 is one it is given but takes no action on.
    QZErrorHandler::installReplyRouter();
    store().setAppStatus(4);
    server_->on("POST", kListPath, json(R"({"code":21})"));
    auto recorder = run(named("AppCenterAppList"));
    // Two simulated minutes later there is still only the one failure callback.
    advance(std::chrono::seconds(120));
    dispatch::mainloop::drain();
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), 21);
    EXPECT_EQ(recorder->calls(), 1);
}

}  // namespace
