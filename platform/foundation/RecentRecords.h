#pragma once

// A record of events that counts every one of them and keeps only the most
// recent ones, so that what a long session records (URLs opened, questions
// asked, scripts run) stays the same size however long it runs. Records are
// numbered from 0 in the order they came: size() is how many came, at(n) is
// record n while it is kept, and begin()..end() walk the kept ones (the last
// `capacity`), oldest first. Not thread-safe: the owner guards it.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

template <class T>
class RecentRecords {
public:
    using value_type = T;
    using const_iterator = typename std::deque<T>::const_iterator;
    using iterator = const_iterator;

    // Keeps the last `capacity` records (at least one).
    explicit RecentRecords(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

    void push_back(T record) {
        if (kept_.size() == capacity_) kept_.pop_front();
        kept_.push_back(std::move(record));
        ++count_;
    }
    // Forgets every record: the numbering starts again at 0.
    void clear() {
        kept_.clear();
        count_ = 0;
    }

    // How many records came, kept or not.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t capacity() const { return capacity_; }
    // The number of the oldest record kept; size() when none is.
    std::size_t firstKept() const { return count_ - kept_.size(); }

    // Record n; std::out_of_range when it is no longer kept or never came.
    const T& at(std::size_t n) const {
        if (const T* record = find(n)) return *record;
        throw std::out_of_range("record " + std::to_string(n) + " of " + std::to_string(count_) + " is not kept");
    }
    const T& operator[](std::size_t n) const { return at(n); }
    // Record n, or nullptr when it is no longer kept or never came.
    const T* find(std::size_t n) const {
        return n >= firstKept() && n < count_ ? &kept_[n - firstKept()] : nullptr;
    }
    T* find(std::size_t n) { return const_cast<T*>(std::as_const(*this).find(n)); }
    // The oldest kept record and the last one; not to be asked of an empty record.
    const T& front() const { return kept_.front(); }
    const T& back() const { return kept_.back(); }

    const_iterator begin() const { return kept_.begin(); }
    const_iterator end() const { return kept_.end(); }

    // Equal to a list that holds every record that came, in order.
    friend bool operator==(const RecentRecords& records, const std::vector<T>& all) {
        return records.count_ == all.size() && records.kept_.size() == all.size() &&
               std::equal(all.begin(), all.end(), records.kept_.begin());
    }

private:
    std::size_t capacity_;
    std::size_t count_ = 0;
    std::deque<T> kept_;
};

}  // namespace foundation
