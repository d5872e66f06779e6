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
#include <functional>
#include <memory>

#include "platform/foundation/Value.h"

class QZRequest;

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

    // Sends "AppCenterAppList" for `page` with `delegate` (held weakly); its
    // answer reaches `done` on the main thread, with true for a reply and
    // false for a failure, after a log line of the body and what came back
    // (the reply's code and how many records, never the records). False
    // (logged) when the request list does not know the request.
    using ListDone = std::function<void(QZRequest& request, bool replied)>;
    bool sendListRequest(std::weak_ptr<void> delegate, ListDone done) const;
    // The same for a list screen (held weakly): the reply or failure goes to
    // its processRequestAppListResponseDataSucceed/Failed, and only while the
    // request is the screen's last one (`generation`, raised here).
    template <class Screen>
    bool sendListRequestFor(const std::shared_ptr<Screen>& screen, std::uint64_t Screen::*generation) const {
        const auto sent = ++((*screen).*generation);
        std::weak_ptr<Screen> weak = screen;
        return sendListRequest(weak, [weak, generation, sent](QZRequest& r, bool replied) {
            auto self = weak.lock();
            if (!self || (*self).*generation != sent) return;
            if (replied)
                self->processRequestAppListResponseDataSucceed(r);
            else
                self->processRequestAppListResponseDataFailed(r);
        });
    }

    // "hasMore" 1, as a number or as decimal text; anything else (0, missing, a word) is no.
    static bool hasMore(const foundation::Value& value);

private:
    std::int64_t page_ = 1;
    bool isAllApps_ = false;
};
