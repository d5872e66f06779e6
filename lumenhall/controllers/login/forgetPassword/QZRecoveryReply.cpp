/*
 * Implements the qzrecovery helpers: reply readers that check each member's type before using it,
 * three result-code tables with span views over them, a refusal display that looks a code up and
 * otherwise falls back to the reply's "msg", and log lines whose bodies pass through redaction.
 * showRefusal relies on showKnownRefusal returning false for an unlisted code, and logReply and
 * logFailure both build on redacted. Nothing is stored here; secondsSinceLastCodeRequest reads the
 * last request time from the persistence singleton.
 */
#include "controllers/login/forgetPassword/QZRecoveryReply.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace qzrecovery {

using foundation::Value;

std::optional<std::string> dataText(const Value& reply, const std::string& key) {
    // A missing or null "data" returns nothing without a log line; only a present value of another
    // type is logged, so replies that simply leave "data" out do not fill the log.
    const Value& data = reply["data"];
    if (!data.isDictionary()) {
        if (!data.isNothing() && !data.isNull()) QZLOG("reply: \"data\" is not a dictionary; its members are taken as absent");
        return std::nullopt;
    }
    const Value& member = data[key];
    if (member.isString()) return member.stringValue();
    // The same rule for the member: a number such as 123 counts as absent rather than as "123",
    // and it is logged.
    if (!member.isNothing() && !member.isNull())
        QZLOGF("reply: the member \"%s\" of \"data\" has an unexpected type; taken as absent", key.c_str());
    return std::nullopt;
}

std::string withCode(const std::string& text, std::int64_t code, bool localise) {
    // Example: withCode("QZForgetPwd_User_Not_Exist", 33) gives that key's localised text followed
    // by "(33)"; with localise false the text is used as it is, which showRefusal needs for the
    // server's own "msg".
    return (localise ? QZLocalizedString(text) : text) + "(" + std::to_string(code) + ")";
}

std::string replyMessage(const Value& reply) {
    const Value& msg = reply["msg"];
    return msg.isString() ? msg.stringValue() : std::string();
}

std::optional<std::int32_t> secondsSinceLastCodeRequest() {
    const auto last = QZLocalPersistenceUtil::sharedInstance().countRecordTime();
    // An empty stored text is treated like no stored time, so no difference is computed from it.
    if (!last || last->empty()) return std::nullopt;
    auto& time = QZTimeCalculate::sharedInstance();
    const std::int32_t elapsed = time.getDifferenceValueBeginTime(*last, time.getCurrentTime());
    // Example: a stored time 25 seconds ago gives 25, one 90 seconds ago gives 60, and one in the
    // future (a negative difference) gives 0.
    return std::clamp<std::int32_t>(elapsed, 0, 60);
}

namespace {

// showKnownRefusal searches rows in order, so a duplicated code would only ever show its first
// row.
constexpr CodeMessage kCodeRequestRows[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {37, "QZForgetPwd_Input_PhoneNumber_NotFound"},
    {53, "QZForgetPwd_MessageFailedToSend"},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

// Differs from kCodeRequestRows only in the key for 37 and the extra row for 57.
constexpr CodeMessage kVeyCodeRequestRows[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {37, "QZForgetPwd_Input_Correct_PhoneNumber"},
    {53, "QZForgetPwd_MessageFailedToSend"},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode"},
    {57, "QZBindPhoneViewController_bind_bound"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

// The codes both code-request tables share, except 37, 53 and 54, with the same keys.
constexpr CodeMessage kAccountRows[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

}  // namespace

// The spans view the static arrays, so they stay valid for the program's life and their sizes
// follow the arrays.
const std::span<const CodeMessage> kCodeRequestMessages{kCodeRequestRows};
const std::span<const CodeMessage> kAccountRefusals{kAccountRows};
const std::span<const CodeMessage> kVeyCodeRequestMessages{kVeyCodeRequestRows};

bool showKnownRefusal(std::span<const CodeMessage> table, std::int64_t code) {
    for (const auto& row : table) {
        if (row.code != code) continue;
        if (code == 92)
            ProgressHUD::displayHudError(withCode(row.key, code));
        else
            qzoverlay::displayHudError(withCode(row.key, code));
        // Stops at the first matching row; a code the table lacks, such as 57 in
        // kCodeRequestMessages, ends with false.
        return true;
    }
    return false;
}

void showRefusal(std::span<const CodeMessage> table, std::int64_t code, const Value& reply) {
    // For an unlisted code the server's "msg" is shown without localising; a missing or empty
    // "msg" leaves only the code, such as "(41)".
    if (!showKnownRefusal(table, code)) qzoverlay::displayHudError(withCode(replyMessage(reply), code, false));
}

std::string redacted(const Value& value) {
    // The directory lookup's "secret" and "key" are built-in keys.
    static const char* const kSecret[] = {"validateNum", "newPass", "loginPass", "password",
                                          "token",       "sessionToken", "secret", "key"};
    // Held in a std::function so the lambda can call itself; dictionaries and arrays are rebuilt
    // item by item, and any other value is returned unchanged.
    std::function<Value(const Value&)> redact = [&](const Value& v) -> Value {
        if (v.isDictionary()) {
            Value::Dictionary out;
            for (const auto& [key, item] : *v.asDict()) {
                // Keys match exactly and at any depth; {"validateNum":"482913"} becomes
                // {"validateNum":"(6 characters)"}.
                const bool secret = std::find_if(std::begin(kSecret), std::end(kSecret),
                                                 [&name = key](const char* k) { return name == k; }) != std::end(kSecret);
                out[key] = secret ? Value("(" + std::to_string(item.stringValue().size()) + " characters)") : redact(item);
            }
            return Value(std::move(out));
        }
        if (v.isArray()) {
            Value::Array out;
            for (const auto& item : *v.asArray()) out.push_back(redact(item));
            return Value(std::move(out));
        }
        return v;
    };
    // When toJson gives nothing, the literal "(unprintable)" is logged in place of the value.
    return redact(value).toJson().value_or("(unprintable)");
}

void logReply(const char* what, const QZRequest& request) {
    // The sent body is wrapped in a Value so the same redaction applies to what was sent and to
    // what came back.
    QZLOGF("%s %s body %s reply %s", what, request.baseURLString().c_str(), redacted(Value(request.httpBody())).c_str(),
           redacted(request.result()).c_str());
}

void logFailure(const char* what, const QZRequest& request) {
    // A request without an error logs "(null)" in place of a description.
    QZLOGF("%s body %s error %s", what, redacted(Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}

}  // namespace qzrecovery
