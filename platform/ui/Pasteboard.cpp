/*
 * Keeps one optional text and a count of its changes behind a single mutex, which every accessor
 * locks for its whole body, so each call sees the text and count together.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/SharedInstances.h"

namespace ui {

Pasteboard& Pasteboard::general() { return foundation::SharedInstances::get<Pasteboard>(); }

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so a concurrent setString cannot hand back a
    // half-replaced string.
    return text_;
}

void Pasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    // Raised even when the same text is set again, so comparing counts shows every copy.
    ++changeCount_;
}

bool Pasteboard::hasStrings() const {
    std::lock_guard lock(mutex_);
    return text_.has_value();
}

unsigned long Pasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

}  // namespace ui
