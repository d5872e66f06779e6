#pragma once

// ui::Pasteboard: the general pasteboard of the device, holding one text
// (what a Copy menu item put there, what a text input's paste inserts). It
// lives in memory for the device's run; tests start with an empty one.
// Safe from any thread.

#include <mutex>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
public:
    static Pasteboard& general();

    // The text on the pasteboard; nullopt when it holds none.
    std::optional<std::string> string() const;
    void setString(std::string text);
    bool hasStrings() const;
    // Each setString raises it, so that a reader can tell a new copy.
    unsigned long changeCount() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;  // guarded by mutex_
    unsigned long changeCount_ = 0;    // guarded by mutex_
};

}  // namespace ui
