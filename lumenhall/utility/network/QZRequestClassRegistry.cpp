#include "utility/network/QZRequestClassRegistry.h"

#include "utility/network/QZRequest.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/network/QZRequestTest.h"

QZRequestClassRegistry& QZRequestClassRegistry::shared() {
    static QZRequestClassRegistry* registry = [] {
        auto* r = new QZRequestClassRegistry;
        QZRegisterEndpointClasses(*r);
        r->registerClass<QZRequestTest>("QZRequestTest");
        r->registerClass<QZRequestAppListTest>("QZRequestAppListTest");
        return r;
    }();
    return *registry;
}

void QZRequestClassRegistry::registerClass(const std::string& className, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_.insert_or_assign(className, std::move(factory));
}

std::shared_ptr<QZRequest> QZRequestClassRegistry::create(std::string_view className) const {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto it = factories_.find(className);
        if (it == factories_.end()) return nullptr;
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

bool QZRequestClassRegistry::hasClass(std::string_view className) const {
    std::lock_guard lock(mutex_);
    return factories_.find(className) != factories_.end();
}

std::vector<std::string> QZRequestClassRegistry::classNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : factories_) names.push_back(entry.first);
    return names;
}

QZRequestClassRegistry::Snapshot QZRequestClassRegistry::snapshot() const {
    std::lock_guard lock(mutex_);
    return factories_;
}

void QZRequestClassRegistry::restore(Snapshot snapshot) {
    std::lock_guard lock(mutex_);
    factories_ = std::move(snapshot);
}
