#pragma once

// The paging of the server's application list ("AppCenterAppList") that the
// app-center lists share: the page to ask for next, the fixed page size, and
// whether the last reply said that no further page exists.
//
// A pull-down asks for page 1 again; a pull-up asks for the next page unless
// paging has ended. A failed request takes its page back, so the next
// pull-up asks for the same page again instead of skipping it. Each reply is
// taken for the page it was sent for (not whatever `page` holds when it
// arrives). Main thread only.

#include <cstdint>

#include "platform/foundation/Value.h"

class QZAppListPaging {
public:
    static constexpr const char* kPageSize = "50";

    std::int64_t page() const { return page_; }
    void setPage(std::int64_t page) { page_ = page; }
    bool isAllApps() const { return isAllApps_; }
    void setIsAllApps(bool all) { isAllApps_ = all; }

    // A pull-down: page 1, paging open again.
    void reload();
    // A pull-up: false (and nothing changes) when paging has ended; otherwise
    // the next page becomes `page` and true.
    [[nodiscard]] bool nextPage();
    // The body of the request for `page`: {"pageNo": page (number), "pageSize": "50" (text)}.
    foundation::Value::Dictionary body() const;
    // The page a request was sent for, read back from its body (1 when unreadable).
    static std::int64_t pageOfBody(const foundation::Value::Dictionary& body);

    // A reply with code 10: paging ends unless its "hasMore" is 1.
    void replyArrived(const foundation::Value& hasMore);
    // A failed request for `requestedPage`: the page goes back when it is the one asked last.
    void requestFailed(std::int64_t requestedPage);

    // "hasMore" 1, as a number or as decimal text; anything else (0, missing, a word) is no.
    static bool hasMore(const foundation::Value& value);

private:
    std::int64_t page_ = 1;
    bool isAllApps_ = false;
};
