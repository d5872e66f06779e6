/*
 * Tracks which page of the application list to request next and sends that request. `body()`
 * builds the request from `page_`. `reload` and `nextPage` move the page forward or back to 1, and
 * `replyArrived` and `requestFailed` adjust it from each outcome. `sendListRequest` logs every
 * reply or failure before passing it to the caller's `done`.
 */
#include "controllers/applist/QZAppListPaging.h"

#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"

using foundation::Value;

void QZAppListPaging::reload() {
    page_ = 1;
    isAllApps_ = false;
}

bool QZAppListPaging::nextPage() {
    if (isAllApps_) return false;
    ++page_;
    return true;
}

Value::Dictionary QZAppListPaging::body() const {
    return {{"pageNo", Value(page_)}, {"pageSize", Value(kPageSize)}};
}

std::int64_t QZAppListPaging::pageOfBody(const Value::Dictionary& body) {
    const auto it = body.find("pageNo");
    // A missing "pageNo" key, or a value below 1 (for example 0 or -3), reads as page 1.
    const std::int64_t page = it == body.end() ? 1 : it->second.intValue();
    return page < 1 ? 1 : page;
}

void QZAppListPaging::replyArrived(const Value& more) { isAllApps_ = !hasMore(more); }

void QZAppListPaging::requestFailed(std::int64_t requestedPage) {
    // Steps back only while no later request has moved `page_` on. For example, if page 3 fails
    // while `page_` is 3, `page_` becomes 2. Page 1 is never stepped below.
    if (requestedPage > 1 && page_ == requestedPage) page_ = requestedPage - 1;
}

bool QZAppListPaging::hasMore(const Value& value) {
    if (value.isNumber()) return value.intValue() == 1;
    if (!value.isString()) return false;
    const std::string text = value.stringValue();
    // Text counts only when it is all digits, so "1" is yes while " 1", "1.0" and "" are no.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && value.intValue() == 1;
}

namespace {

// A reply in a log line: its code and how many records it brought.
std::string replySummary(const QZRequest& request) {
    const auto code = request.resultCode();
    const auto* apps = request.result()["apps"].asArray();
    return "code " + (code ? std::to_string(*code) : std::string("none")) + ", " +
           (apps ? std::to_string(apps->size()) + " records" : std::string("no list"));
}

}  // namespace

bool QZAppListPaging::sendListRequest(std::weak_ptr<void> delegate, ListDone done) const {
    auto request = QZRequest::requestWithName("AppCenterAppList");
    if (!request) {
        QZLOG("the application list request is unknown");
        return false;
    }
    request->setHttpBody(body());
    request->setDelegate(std::move(delegate));
    // Both callbacks capture `done` by value, so it stays alive after this call returns.
    request->setDidFinishSelector([done](QZRequest& r) {
        QZLOGF("%s, %s", QZLoginMethond::redactedForLog(Value(r.httpBody())).c_str(), replySummary(r).c_str());
        done(r, true);
    });
    request->setDidFailSelector([done](QZRequest& r) {
        QZLOGF("%s, %s", QZLoginMethond::redactedForLog(Value(r.httpBody())).c_str(),
               r.error() ? r.error()->description().c_str() : "no error");
        done(r, false);
    });
    request->start();
    return true;
}
