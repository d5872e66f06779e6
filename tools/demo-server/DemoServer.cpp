// The server stand-in for trying the program: HTTPS on loopback with a CA of
// its own and canned JSON replies for a demo company, read from a file.
//
//   lumenhall-demo-server --replies <file> --directory <file> --home <device folder> --bundle <resources>
//                         [--ready <file>]
//
// It provisions the device for the demo: the server's address becomes the
// user default "__IPTextField" of the device folder, and its CA is written to
// "<device folder>/demo-ca.pem", which the program takes as the device's trust
// store (LUMENHALL_SYSTEM_CA). When it listens, it writes its address to the
// ready file and serves until it is stopped (SIGTERM or SIGINT).
//
// The replies file is one JSON object: "<METHOD> <path>" -> the reply body,
// e.g. {"POST /tavrix/ryn/base/rest/logout": {"code": 10}}.
//
// The login ("POST /tavrix/ryn/base/rest/login") is answered from the demo
// directory file: company code -> user name -> {"password", "userID",
// "userRealName", "attempts"}. The right password answers 10 with the
// session; a wrong one 31 with the attempts left in "count" (the count starts
// again after a sign-in); an unknown company or user 33. A user's "firstLogin",
// "phoneValid" and "secParam" members go into the reply: the "newcomer" is
// asked to reset the password and bind a mobile number until both are done.
// So do the profile members "email", "job", "number" and "deptInfo".
//
// The company lookup ("POST /api/queryByOrgCode") answers 10 with the server's
// own address as "serverUrl" for a company of the directory, else 30. The
// SMS login code ("POST /tavrix/ryn/base/rest/sendSms") answers 10 with the
// user's id in "data" for a user's "mobile", else 37; the phone login
// ("POST /tavrix/ryn/base/rest/loginPhone") answers that mobile number and
// the user's "smsCode" with the login reply, a wrong code with 55 and an
// unknown number with 37. The device sign-in ("POST
// /tavrix/ryn/base/rest/client/sign") answers 10 with the mobile number of the
// user last signed in as "phone", their profile as the login has it, the file
// server and no statistics upload ("frequency" 0). With "isRegisted" false the SMS code is for
// a number being bound (below). A code sent with "isRegisted" true (the
// forgotten password) makes that mobile's user the one checked next.
//
// The directory status ("POST /tavrix/ryn/base/rest/getAdLdapStatus")
// answers 10 with the "adStatus" of the user last signed in: "1" for a user
// whose directory record has "adStatus" "1" (a directory account, "vey"),
// else "0".
//
// A user with "eraseOrder" (a time stamp) is a device reported lost: the
// right password answers 93 with that "timestamp", the erase order.
//
// The password-retrieval page ("GET /retrieve/") is a small HTML page.
//
// The first-sign-in sequence ("POST /tavrix/ryn/base/rest/...") keeps the user
// last signed in or checked:
//   - "sendSms" with "isRegisted" false answers 10 with that user's id;
//   - "validateSms" answers the demo SMS code "123456" with 10, "data.userId"
//     and "loginName" (a number being bound becomes the user's mobile, which
//     ends the binding demand), any other code with 55;
//   - "resetPassword" gives that user the new password and ends the reset
//     demand;
//   - "modifyPassword" answers 1 when "oldPass" is not that user's password,
//     else 10, and "newPass" signs in from then on.
//
// The demo company's applications are the catalogue beside the replies file
// ("catalogue.json", a list of application records). The list
// ("POST /tavrix/ryn/app/rest/list") answers them as "apps", a page of
// "pageSize" records at a time with "hasMore" 1 while more remain; the changes
// ("POST /tavrix/ryn/app/rest/v1/changes") answer status 1 with the record and
// its policy for each sent package of the catalogue and status 0 for any
// other; the report ("POST /tavrix/ryn/base/rest/report") answers code "10".
// The changes and the detail carry the whole profile of the user last signed
// in as "userInfo": name, mobile number, employee number ("number" of the
// directory), user type and company.
// "{{server}}" in the replies and the catalogue becomes the server's address.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/system/QrImage.h"
#include "Packages.h"
#include "tests/support/HttpsTestServer.h"
#include "tools/demo-server/FeedbackEndpoints.h"
#include "tools/demo-server/HomeEndpoints.h"
#include "tools/demo-server/JsonReply.h"
#include "tools/demo-server/FileServer.h"
#include "utility/encrypt/NSStringEncrypto.h"

namespace {

constexpr const char* kLicencePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>软件许可协议</title></head><body>"
    "<div id=\"licence\"><h3>软件许可协议</h3>"
    "<p>欢迎使用本软件。安装或使用本软件即表示您同意本协议的全部条款。</p>"
    "<p>1. 权利声明：本软件的一切权利归其开发者所有。</p>"
    "<p>2. 许可范围：您可在贵公司管理的设备上安装和使用本软件。</p>"
    "<p>3. 使用须知：请勿修改、反向工程或转让本软件。</p>"
    "<p>4. 免责声明：在法律允许的范围内，本软件按现状提供。</p>"
    "<p>5. 法律适用：本协议适用中华人民共和国法律。</p>"
    "</div>"
    "<div id=\"download\" hidden><h3>应用下载</h3>"
    "<p><a href=\"/app/downLoadIOS?platform=ios\">iOS 版下载</a></p>"
    "<p><a href=\"/app/downLoadAndroid?platform=android\">Android 版下载</a></p></div>"
    "<script>if (location.hash === \"#/download\") {"
    "document.getElementById(\"licence\").hidden = true;"
    "document.getElementById(\"download\").hidden = false; }</script>"
    "</body></html>";

constexpr const char* kRetrievePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>找回密码</title></head><body>"
    "<h3>找回密码</h3>"
    "<p>请输入您的账号和绑定的手机号码，我们将向该号码发送验证码。</p>"
    "<form><p>账号 <input name=\"account\"></p><p>手机号码 <input name=\"mobile\"></p>"
    "<p><button type=\"button\">发送验证码</button></p></form>"
    "</body></html>";

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kDemoSmsCode = "123456";

using demo::jsonReply;

// The demo directory and the attempts left per user; the server's threads share it.
class DemoDirectory {
public:
    explicit DemoDirectory(foundation::Value users) : users_(std::move(users)) {}

    // "sendSms" with "isRegisted" false: a code for the number being bound goes to the signed-in user.
    test::ScriptedReply sendBindingSms(const test::RecordedRequest& request) {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        std::lock_guard lock(mutex_);
        if (!body || !(*body)["isRegisted"].isBool() || (*body)["isRegisted"].boolValue() || lastUser_.empty())
            return jsonReply(Value(Value::Dictionary{{"code", Value(37)}, {"msg", Value("number not found")}}));
        const Value& user = userAt(lastUser_);
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)},
                                                 {"msg", Value("ok")},
                                                 {"data", Value(Value::Dictionary{{"userId", user["userID"]}})}}));
    }

    // "validateSms": the demo code checks out for the user last signed in or checked.
    test::ScriptedReply validateSms(const test::RecordedRequest& request) {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        std::lock_guard lock(mutex_);
        if (!body || (*body)["validateNum"].stringValue() != kDemoSmsCode || lastUser_.empty())
            return jsonReply(Value(Value::Dictionary{{"code", Value(55)}, {"msg", Value("wrong code")}}));
        if (!(*body)["isRegisted"].boolValue()) state_[lastUser_].mobile = (*body)["phoneNum"].stringValue();
        const Value& user = userAt(lastUser_);
        const std::string name = lastUser_.substr(lastUser_.find('/') + 1);
        return jsonReply(Value(Value::Dictionary{
            {"code", Value(10)},
            {"msg", Value("ok")},
            {"data", Value(Value::Dictionary{{"userId", user["userID"]}, {"loginName", Value(name)}})}}));
    }

    // "resetPassword": the new password holds for the user last signed in or checked.
    test::ScriptedReply resetPassword(const test::RecordedRequest& request) {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        const std::string password = body ? (*body)["newPass"].stringValue() : std::string();
        std::lock_guard lock(mutex_);
        if (password.empty() || lastUser_.empty())
            return jsonReply(Value(Value::Dictionary{{"code", Value(33)}, {"msg", Value("unknown user")}}));
        state_[lastUser_].password = password;
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}}));
    }

    // "modifyPassword": 1 when "oldPass" is not the password in force for the
    // user last signed in, else 10, and the new one signs in from then on.
    test::ScriptedReply modifyPassword(const test::RecordedRequest& request) {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        const std::string oldPass = body ? (*body)["oldPass"].stringValue() : std::string();
        const std::string newPass = body ? (*body)["newPass"].stringValue() : std::string();
        std::lock_guard lock(mutex_);
        if (lastUser_.empty() || newPass.empty())
            return jsonReply(Value(Value::Dictionary{{"code", Value(2)}, {"msg", Value("no user")}}));
        const auto known = state_.find(lastUser_);
        const std::string current = known != state_.end() && known->second.password
                                        ? *known->second.password
                                        : userAt(lastUser_)["password"].stringValue();
        if (oldPass != current)
            return jsonReply(Value(Value::Dictionary{{"code", Value(1)}, {"msg", Value("wrong old password")}}));
        state_[lastUser_].password = newPass;
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}}));
    }

    test::ScriptedReply login(const test::RecordedRequest& request) {
        using foundation::Value;
        test::ScriptedReply reply;
        auto body = Value::fromJson(request.body);
        const std::string company = body ? (*body)["orgCode"].stringValue() : std::string();
        const std::string name = body ? (*body)["loginName"].stringValue() : std::string();
        const std::string password = body ? (*body)["loginPass"].stringValue() : std::string();
        const Value& user = users_[company][name];
        if (!user.isDictionary()) {
            reply.body = R"({"code":33,"msg":"unknown user"})";
            return reply;
        }
        return answerLogin(company, name, user, password);
    }

    // A company of the directory: 10 with this server's address, else 30.
    test::ScriptedReply lookUpCompany(const test::RecordedRequest& request, const std::string& serverUrl) const {
        using foundation::Value;
        test::ScriptedReply reply;
        auto body = Value::fromJson(request.body);
        const std::string company = body ? (*body)["orgCode"].stringValue() : std::string();
        if (company.empty() || !users_[company].isDictionary()) {
            reply.body = R"({"code":"30","msg":"unknown company"})";
            return reply;
        }
        reply.body = Value(Value::Dictionary{{"code", Value("10")},
                                             {"msg", Value("ok")},
                                             {"orgCode", Value(company)},
                                             {"serverUrl", Value(serverUrl)}})
                         .toJson()
                         .value_or("{}");
        return reply;
    }

    // An SMS code for a user's mobile number: 10 with the user's id, else 37.
    test::ScriptedReply sendSms(const test::RecordedRequest& request) {
        using foundation::Value;
        test::ScriptedReply reply;
        auto body = Value::fromJson(request.body);
        if (body && (*body)["isRegisted"].isBool() && !(*body)["isRegisted"].boolValue()) return sendBindingSms(request);
        const auto found = userWithMobile(body ? (*body)["phoneNum"].stringValue() : std::string());
        if (!found) {
            reply.body = R"({"code":37,"msg":"unknown mobile number"})";
            return reply;
        }
        {
            std::lock_guard lock(mutex_);
            lastUser_ = found->company + "/" + found->name;
        }
        reply.body = Value(Value::Dictionary{{"code", Value(10)},
                                             {"msg", Value("ok")},
                                             {"data", Value(Value::Dictionary{{"userId", found->user["userID"]}})}})
                         .toJson()
                         .value_or("{}");
        return reply;
    }

    // The phone login: the user's mobile number and SMS code.
    test::ScriptedReply loginPhone(const test::RecordedRequest& request) {
        using foundation::Value;
        test::ScriptedReply reply;
        auto body = Value::fromJson(request.body);
        const auto found = userWithMobile(body ? (*body)["loginName"].stringValue() : std::string());
        if (!found) {
            reply.body = R"({"code":37,"msg":"unknown mobile number"})";
            return reply;
        }
        const std::string code = body ? (*body)["loginPass"].stringValue() : std::string();
        if (code != found->user["smsCode"].stringValue()) {
            reply.body = R"({"code":55,"msg":"wrong code"})";
            return reply;
        }
        return answerLogin(found->company, found->name, found->user, found->user["password"].stringValue());
    }

    // "client/sign": the device sign-in answers the profile of the user last
    // signed in, their mobile number included.
    test::ScriptedReply signIn() {
        using foundation::Value;
        Value::Dictionary reply{{"code", Value(10)},
                                {"msg", Value("ok")},
                                {"frequency", Value(0)}};
        std::lock_guard lock(mutex_);
        if (!lastUser_.empty()) {
            const auto known = state_.find(lastUser_);
            const Value& user = userAt(lastUser_);
            std::string mobile = user["mobile"].isString() ? user["mobile"].stringValue() : std::string();
            if (known != state_.end() && known->second.mobile) mobile = *known->second.mobile;
            if (!mobile.empty()) reply["phone"] = Value(mobile);
            addProfile(user, reply);
        }
        return jsonReply(Value(std::move(reply)));
    }

    // "getAdLdapStatus": whether a directory keeps the account of the user last signed in.
    test::ScriptedReply adLdapStatus() {
        using foundation::Value;
        std::lock_guard lock(mutex_);
        const bool directory = !lastUser_.empty() && userAt(lastUser_)["adStatus"].stringValue() == "1";
        return jsonReply(Value(Value::Dictionary{
            {"code", Value(10)}, {"msg", Value("ok")}, {"adStatus", Value(directory ? "1" : "0")}}));
    }

    // The profile of the user last signed in, as the changes and detail
    // replies carry it ("userInfo"); only the company without one.
    foundation::Value userInfo() {
        using foundation::Value;
        Value::Dictionary info{{"userType", Value("4")}, {"tenancyName", Value("多罗科技")}};
        std::lock_guard lock(mutex_);
        if (lastUser_.empty()) return Value(std::move(info));
        const Value& user = userAt(lastUser_);
        const auto known = state_.find(lastUser_);
        std::string mobile = user["mobile"].isString() ? user["mobile"].stringValue() : std::string();
        if (known != state_.end() && known->second.mobile) mobile = *known->second.mobile;
        info["userName"] = user["userRealName"];
        info["userPhone"] = Value(mobile);
        info["userEmpNo"] = Value(user["number"].isString() ? user["number"].stringValue() : std::string());
        return Value(std::move(info));
    }

private:
    // The profile the directory holds of a user, with the demo company's name.
    static void addProfile(const foundation::Value& user, foundation::Value::Dictionary& reply) {
        for (const char* member : {"email", "job", "number", "deptInfo"})
            if (!user[member].isNothing()) reply[member] = user[member];
        reply["companyName"] = foundation::Value("多罗科技");
    }

    struct Found {
        std::string company, name;
        foundation::Value user;
    };
    std::optional<Found> userWithMobile(const std::string& mobile) const {
        if (mobile.empty() || !users_.isDictionary()) return std::nullopt;
        for (const auto& [company, people] : *users_.asDict()) {
            if (!people.isDictionary()) continue;
            for (const auto& [name, user] : *people.asDict())
                if (user["mobile"].isString() && user["mobile"].stringValue() == mobile) return Found{company, name, user};
        }
        return std::nullopt;
    }

    test::ScriptedReply answerLogin(const std::string& company, const std::string& name, const foundation::Value& user,
                                    const std::string& password) {
        using foundation::Value;
        test::ScriptedReply reply;
        std::lock_guard lock(mutex_);
        const std::string key = company + "/" + name;
        const std::int64_t allowed = user["attempts"].isNumber() ? user["attempts"].intValue() : 5;
        auto left = attemptsLeft_.try_emplace(key, allowed).first;
        const auto known = state_.find(key);
        const bool reset = known != state_.end() && known->second.password;
        const bool bound = known != state_.end() && known->second.mobile;
        if (password != (reset ? *known->second.password : user["password"].stringValue())) {
            if (left->second > 0) --left->second;
            reply.body = Value(Value::Dictionary{{"code", Value(31)},
                                                 {"msg", Value("wrong password")},
                                                 {"count", Value(std::to_string(left->second))}})
                             .toJson()
                             .value_or("{}");
            return reply;
        }
        left->second = allowed;
        lastUser_ = key;
        // A device reported lost: the administrator's erase order instead of a session.
        if (user["eraseOrder"].isString()) {
            reply.body = Value(Value::Dictionary{{"code", Value(93)},
                                                 {"msg", Value("erase this device")},
                                                 {"token", Value("demo-erase-" + std::to_string(++sessions_))},
                                                 {"timestamp", user["eraseOrder"]}})
                             .toJson()
                             .value_or("{}");
            return reply;
        }
        Value::Dictionary secParam{{"appLock", Value("300")}};
        if (const auto* extra = user["secParam"].asDict())
            for (const auto& [member, value] : *extra) secParam[member] = value;
        Value::Dictionary session{
            {"code", Value(10)},
            {"msg", Value("ok")},
            {"token", Value("demo-session-" + std::to_string(++sessions_))},
            {"userID", user["userID"]},
            {"userName", Value(name)},
            {"userRealName", user["userRealName"]},
        };
        addProfile(user, session);
        // What the user still has to do at a first sign-in, until it is done.
        if (user["firstLogin"].isString() && !reset) session["firstLogin"] = user["firstLogin"];
        if (reset) secParam.erase("firstLoginPassword");
        if (user["phoneValid"].isString()) session["phoneValid"] = bound ? Value("1") : user["phoneValid"];
        if (bound) secParam.erase("phoneBind");
        session["secParam"] = Value(std::move(secParam));
        reply.body = Value(std::move(session)).toJson().value_or("{}");
        return reply;
    }

    // What the demo changed of a user: a new password, a bound mobile number.
    struct UserState {
        std::optional<std::string> password, mobile;
    };
    // The directory record of "company/name".
    const foundation::Value& userAt(const std::string& key) const {
        const auto slash = key.find('/');
        return users_[key.substr(0, slash)][key.substr(slash + 1)];
    }

    foundation::Value users_;
    std::mutex mutex_;
    std::map<std::string, std::int64_t> attemptsLeft_;  // guarded by mutex_
    std::map<std::string, UserState> state_;            // guarded by mutex_
    std::string lastUser_;  // "company/name" last signed in or checked; guarded by mutex_
    std::atomic<int> sessions_{0};
};

// "{{server}}" replaced by the server's address, everywhere in the text.
std::string withServer(std::string text, const std::string& server) {
    static const std::string mark = "{{server}}";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + server.size()))
        text.replace(at, mark.size(), server);
    return text;
}

// The demo company's applications.
class DemoCatalogue {
public:
    DemoCatalogue(foundation::Value apps, std::shared_ptr<DemoDirectory> directory)
        : apps_(std::move(apps)), directory_(std::move(directory)) {}

    // One page of the catalogue by "pageNo" and "pageSize" (numbers or decimal
    // texts; without a size the whole catalogue), "hasMore" 1 while records remain.
    test::ScriptedReply list(const test::RecordedRequest& request) const {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        const auto* all = apps_.asArray();
        const std::size_t total = all ? all->size() : 0;
        const std::int64_t pageNo = body && !(*body)["pageNo"].isNothing() ? (*body)["pageNo"].intValue() : 1;
        const std::int64_t pageSize =
            body && !(*body)["pageSize"].isNothing() ? (*body)["pageSize"].intValue() : static_cast<std::int64_t>(total);
        Value::Array page;
        std::size_t end = 0;
        if (all && pageNo >= 1 && pageSize >= 1) {
            const auto first = static_cast<std::size_t>((pageNo - 1) * pageSize);
            end = std::min(total, first + static_cast<std::size_t>(pageSize));
            for (std::size_t i = first; i < end; ++i) page.push_back((*all)[i]);
        }
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)},
                                                 {"msg", Value("ok")},
                                                 {"apps", Value(std::move(page))},
                                                 {"hasMore", Value(all && pageNo >= 1 && pageSize >= 1 && end < total ? 1 : 0)}}));
    }

    // Status 1 with the record for each sent package of the catalogue, 0 for others.
    test::ScriptedReply changes(const test::RecordedRequest& request) const {
        using foundation::Value;
        auto body = Value::fromJson(request.body);
        Value::Array answered;
        if (const auto* sent = body ? (*body)["apps"].asArray() : nullptr) {
            for (const auto& app : *sent) {
                const std::string pkg = app["pkgName"].stringValue();
                if (pkg.empty()) continue;
                Value record = find(pkg);
                if (record.isDictionary()) {
                    record.set("appStatus", Value(1));
                } else {
                    record = Value(Value::Dictionary{{"pkgName", Value(pkg)}, {"appStatus", Value(0)}});
                }
                answered.push_back(std::move(record));
            }
        }
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)},
                                                 {"msg", Value("ok")},
                                                 {"global", Value("{}")},
                                                 {"apps", Value(std::move(answered))},
                                                 {"userInfo", directory_->userInfo()}}));
    }

private:
    foundation::Value find(const std::string& pkg) const {
        if (const auto* list = apps_.asArray())
            for (const auto& app : *list)
                if (app["pkgName"].stringValue() == pkg) return app;
        return {};
    }

    foundation::Value apps_;
    std::shared_ptr<DemoDirectory> directory_;
};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path replies, directory, home, bundle, ready;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--replies") replies = argv[i + 1];
        else if (flag == "--directory") directory = argv[i + 1];
        else if (flag == "--home") home = argv[i + 1];
        else if (flag == "--bundle") bundle = argv[i + 1];
        else if (flag == "--ready") ready = argv[i + 1];
    }
    if (replies.empty() || directory.empty() || home.empty() || bundle.empty()) {
        std::cerr << "usage: lumenhall-demo-server --replies <file> --directory <file> --home <device folder>"
                     " --bundle <resources> [--ready <file>]\n";
        return 2;
    }
    auto table = foundation::Value::fromJson(readFile(replies));
    if (!table || !table->isDictionary()) {
        std::cerr << "the replies file " << replies << " is no JSON object\n";
        return 2;
    }

    auto users = foundation::Value::fromJson(readFile(directory));
    if (!users || !users->isDictionary()) {
        std::cerr << "the directory file " << directory << " is no JSON object\n";
        return 2;
    }
    auto demoDirectory = std::make_shared<DemoDirectory>(std::move(*users));

    test::HttpsTestServer server;
    const std::string ownAddress = server.baseUrl();

    const auto cataloguePath = replies.parent_path() / "catalogue.json";
    auto apps = foundation::Value::fromJson(withServer(readFile(cataloguePath), ownAddress));
    if (!apps || !apps->isArray()) {
        std::cerr << "the catalogue " << cataloguePath << " is no JSON list\n";
        return 2;
    }
    auto catalogue = std::make_shared<const DemoCatalogue>(std::move(*apps), demoDirectory);
    test::ScriptedReply licence;
    licence.body = kLicencePage;
    licence.contentType = "text/html; charset=utf-8";
    server.on("GET", "/", licence);
    test::ScriptedReply retrieve;
    retrieve.body = kRetrievePage;
    retrieve.contentType = "text/html; charset=utf-8";
    server.on("GET", "/retrieve/", retrieve);
    server.on("POST", "/api/queryByOrgCode", [demoDirectory, ownAddress](const test::RecordedRequest& request) {
        return demoDirectory->lookUpCompany(request, ownAddress);
    });
    server.on("POST", "/tavrix/ryn/base/rest/sendSms",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->sendSms(request); });
    server.on("POST", "/tavrix/ryn/base/rest/loginPhone",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->loginPhone(request); });
    server.on("POST", "/tavrix/ryn/base/rest/validateSms",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->validateSms(request); });
    server.on("POST", "/tavrix/ryn/base/rest/resetPassword",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->resetPassword(request); });
    server.on("POST", "/tavrix/ryn/base/rest/getAdLdapStatus",
              [demoDirectory](const test::RecordedRequest&) { return demoDirectory->adLdapStatus(); });
    server.on("POST", "/tavrix/ryn/base/rest/modifyPassword",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->modifyPassword(request); });
    // The login and the device sign-in are answered by the directory; their
    // replies also name the file server.
    if (!demo::registerFileServer(server, ownAddress, *foundation::Value::fromJson(withServer(readFile(cataloguePath), ownAddress)), cataloguePath.parent_path() / "h5",
                                  {{"/tavrix/ryn/base/rest/login",
                                    [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->login(request); }},
                                   {"/tavrix/ryn/base/rest/client/sign",
                                    [demoDirectory](const test::RecordedRequest&) { return demoDirectory->signIn(); }}}))
        return 2;
    for (const auto& [route, body] : *table->asDict()) {
        auto space = route.find(' ');
        auto json = body.toJson();
        if (space == std::string::npos || !json) {
            std::cerr << "skipping the route \"" << route << "\"\n";
            continue;
        }
        test::ScriptedReply reply;
        reply.body = withServer(*json, ownAddress);
        server.on(route.substr(0, space), route.substr(space + 1), reply);
    }
    server.on("POST", "/tavrix/ryn/app/rest/list", [catalogue](const test::RecordedRequest& request) { return catalogue->list(request); });
    server.on("POST", "/tavrix/ryn/app/rest/v1/changes",
              [catalogue](const test::RecordedRequest& request) { return catalogue->changes(request); });
    server.on("POST", "/tavrix/ryn/base/rest/report",
              [](const test::RecordedRequest&) { return jsonReply(foundation::Value::dict({{"code", "10"}})); });
    if (!demo::registerPackageRoutes(server, cataloguePath, ownAddress,
                                     [demoDirectory] { return demoDirectory->userInfo(); }))
        return 2;
    foundation::bundle::setMainBundlePath(bundle);  // the client's own version and identifier
    registerHomeEndpoints(server, replies.parent_path(), ownAddress);
    registerFeedbackEndpoints(server, home);

    // Provision the device: its server address and its trust store.
    std::filesystem::create_directories(home);
    foundation::sandbox::setRoot(home);
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    if (!defaults.setObject(foundation::Value(server.baseUrl()), "__IPTextField") || !defaults.synchronize()) {
        std::cerr << "cannot write the server address into the device's settings under " << home << "\n";
        return 1;
    }
    std::filesystem::copy_file(server.caCertPath(), home / "demo-ca.pem",
                               std::filesystem::copy_options::overwrite_existing);
    // The login QR code of the demo company, for the program's scan screen.
    const auto qrText = NSStringEncrypto::AES128Encrypt("serverAPI=" + server.baseUrl() + "&companyCode=ryn_dorlo");
    if (!qrText || !sys::QrImage::writePng(*qrText, home / "demo-login-qr.png")) {
        std::cerr << "cannot write the login QR code into " << home << "\n";
        return 1;
    }

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::cout << "demo server at " << server.baseUrl() << std::endl;
    if (!ready.empty()) std::ofstream(ready) << server.baseUrl() << "\n";
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& request : server.requests()) std::cout << "served " << request.method << " " << request.path << "\n";
    server.stop();
    return 0;
}
