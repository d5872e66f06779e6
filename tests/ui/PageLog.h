#pragma once

// Log lines about web pages ("web page ...") written while it is installed.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"

namespace uitests {

class PageLog : public foundation::LogSink {
public:
    PageLog() : previous_(foundation::installLogSink(this)) {}
    ~PageLog() override { foundation::installLogSink(previous_); }
    bool accepts(int) const override { return true; }
    void write(const foundation::LogRecord&, std::string_view message) override {
        std::lock_guard lock(mutex_);
        if (message.rfind("web page", 0) == 0) lines_.emplace_back(message);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    foundation::LogSink* previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace uitests
