#pragma once

// Install requests of other applications. A managed application opens the
// portal's URL with "interfaceNum=2" (the URL entry has checked that the
// caller is a managed application and that the answer scheme is its own)
// and the query values "token", "appId", "companyCode", "app_pkg_name",
// "app_version_name" and "URLSchemes". The service checks them, fetches the
// application's record and policy ("getTheAppDetailMessage"), hands the
// policy to the framework, records the application as clicked, reports the
// download ("requestCallBackDownload") and answers the caller with one
// encrypted URL in the caller's scheme:
//
//   <scheme>://<Base64 of AES-128-CBC("type=install&code=<code>[&app_file_path=<encrypted link>]")>
//
// Answer codes: "10" registered (with the install link, its "&", "=" and "?"
// after "plist" escaped and encrypted on its own), "101" nothing to answer
// otherwise (no reply, no signed-in user, no policy or install link, a reply
// the result-code registry took), "102"-"107" a parameter missing (the last
// failing check decides), "110" no network, else the server's code as it came.
//
// A token or company code that differs from the signed-in user's counts as
// missing (compared in constant time). Each request keeps its own answer
// scheme and record, so overlapping requests answer their own callers;
// URLSchemes() and appinfo() show those of the latest request.
//
// Main thread only. Neither the token nor the company code is logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZModelAppCommonInfo;

class QZGetTargetAppDetailMessage : public QZRequestDelegate,
                                    public std::enable_shared_from_this<QZGetTargetAppDetailMessage> {
public:
    // One request of a calling application: the scheme to answer and the
    // record of its detail reply; answered at most once.
    struct Run {
        std::optional<std::string> urlSchemes;
        std::shared_ptr<QZModelAppCommonInfo> appinfo;
        bool answered = false;
    };
    using RunPtr = std::shared_ptr<Run>;

    static QZGetTargetAppDetailMessage& sharedInstance();
    static std::shared_ptr<QZGetTargetAppDetailMessage> sharedPointer();

    // Starts the handling of one request (the order of the URL entry: token,
    // appId, companyCode, package name, version name, caller's scheme).
    void requestOfLoginMethondWithToken(const std::optional<std::string>& token, const std::optional<std::string>& appId,
                                        const std::optional<std::string>& companyCode,
                                        const std::optional<std::string>& pkgName,
                                        const std::optional<std::string>& versionName,
                                        const std::optional<std::string>& urlSchemes);

    // Callbacks of the detail request.
    void requestPolicySucceedMethond(QZRequest& request, const RunPtr& run);
    void requestPolicyFail(QZRequest& request, const RunPtr& run);
    // Sends the download callback of the record; its callbacks.
    void requestCallBackDownload(const QZModelAppCommonInfo& record, const RunPtr& run);
    void requestSucceedMethondCallback(QZRequest& request, const RunPtr& run);
    void requestFailCallBack(QZRequest& request, const RunPtr& run);

    // Answers the run's caller (once): removes the call-up mark and opens the
    // answer URL. Without a scheme nothing is opened (logged).
    void backToTheUserAppIndownloadWithCode(const std::string& code, const foundation::Value& dictionary, Run& run);
    // "&key=value" for each entry in the dictionary's order, the value of
    // "app_file_path" encrypted first; empty for nothing or an empty dictionary.
    static std::string getTheUrlStringWithDictionary(const foundation::Value& dictionary);
    // The answer's plain text: "type=install&code=<code>" and the tail.
    static std::string answerPlainText(const std::string& code, const foundation::Value& dictionary = {});

    // Records the click time of the package (the settings store's click times).
    static void recordButtonClickedTime(const std::string& pkgName);
    // Writes the record into the user's clicked-applications table: the rows
    // of its package updated, or the record inserted (the table made when missing).
    static void writeClickedAppDataModelToServer(const QZModelAppCommonInfo& record);
    // The same for each record in order, in one transaction: the table's
    // packages read once, each row found through an index on the package.
    static void writeClickedAppDataModelsToServer(const std::vector<const QZModelAppCommonInfo*>& records);

    // The scheme and record of the latest request.
    const std::optional<std::string>& URLSchemes() const { return URLSchemes_; }
    std::shared_ptr<QZModelAppCommonInfo> appinfo() const { return appinfo_; }

private:
    void sendDetailRequest(const std::string& pkgName, const std::string& versionName, const std::string& appId,
                           const RunPtr& run);
    // Wires the callbacks of a request to the run; a request that ends
    // without either (the result-code registry took its reply) answers "101".
    void wire(QZRequest& request, const RunPtr& run, void (QZGetTargetAppDetailMessage::*succeed)(QZRequest&, const RunPtr&),
              void (QZGetTargetAppDetailMessage::*fail)(QZRequest&, const RunPtr&));

    std::optional<std::string> URLSchemes_;
    std::shared_ptr<QZModelAppCommonInfo> appinfo_;
};
