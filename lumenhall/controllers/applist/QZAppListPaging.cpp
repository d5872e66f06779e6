#include "controllers/applist/QZAppListPaging.h"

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
    const std::int64_t page = it == body.end() ? 1 : it->second.intValue();
    return page < 1 ? 1 : page;
}

void QZAppListPaging::replyArrived(const Value& more) { isAllApps_ = !hasMore(more); }

void QZAppListPaging::requestFailed(std::int64_t requestedPage) {
    if (requestedPage > 1 && page_ == requestedPage) page_ = requestedPage - 1;
}

bool QZAppListPaging::hasMore(const Value& value) {
    if (value.isNumber()) return value.intValue() == 1;
    if (!value.isString()) return false;
    const std::string text = value.stringValue();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && value.intValue() == 1;
}
