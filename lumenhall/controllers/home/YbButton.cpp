#include "controllers/home/YbButton.h"

#include <algorithm>

void YbButton::setIsIntersect(bool v) {
    const bool old = isIntersect_;
    isIntersect_ = v;
    auto keep = sharedAs<YbButton>();
    const auto observers = observers_;  // an observer may stop observing while told
    for (const auto& entry : observers) entry.observer(*this, old, v);
}

void YbButton::addObserver(const void* owner, const std::string& keyPath, Observer observer) {
    if (keyPath != "isIntersect" || !observer) return;
    observers_.push_back({owner, std::move(observer)});
}

void YbButton::removeObserver(const void* owner, const std::string& keyPath) {
    if (keyPath != "isIntersect") return;
    std::erase_if(observers_, [owner](const Entry& e) { return e.owner == owner; });
}
