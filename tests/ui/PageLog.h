#pragma once

// Log lines about web pages ("web page ...") written while it is installed,
// and those that hold `also` (when given: " not decoded", a picture's decoder).

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"

namespace uitests {

class PageLog : public foundation::LogSink {
public:
    explicit PageLog(std::string also = {}) : also_(std::move(also)), previous_(foundation::installLogSink(this)) {}
    ~PageLog() override { foundation::installLogSink(previous_); }
    bool accepts(int) const override { return true; }
    void write(const foundation::LogRecord&, std::string_view message) override {
        std::lock_guard lock(mutex_);
        if (message.rfind("web page", 0) == 0 || (!also_.empty() && message.find(also_) != std::string_view::npos))
            lines_.emplace_back(message);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::string also_;
    foundation::LogSink* previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace uitests
