#include "veskit/QZRuntime.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/SharedInstances.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

namespace veskit {

namespace {

using Table = std::map<std::pair<std::string, std::string>, QZRuntime::ClassOperation, std::less<>>;

// The classes of the framework that others may look up by name.
Table builtInTable() {
    Table table;
    table[{"NSMutableDictionaryqzwriteto", "objectWithContentOfPath:"}] = [](const foundation::Value& path) {
        const std::string* text = path.asString();
        return text ? NSMutableDictionaryqzwriteto::objectWithContentOfPath(*text) : foundation::Value();
    };
    // The container builder: what the application hands to the record store
    // so that the record is written ciphered, the form the list reads.
    table[{"NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:"}] = [](const foundation::Value& object) {
        return NSMutableDictionaryqzwriteto::dictionaryDataWithObject(object);
    };
    return table;
}

struct Registry {
    std::mutex mutex;
    Table table = builtInTable();  // guarded by mutex
};

Registry& registry() {
    static Registry* r = [] {
        auto* made = new Registry;  // lives until the process ends
        foundation::SharedInstances::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->table = builtInTable();
        });
        return made;
    }();
    return *r;
}

}  // namespace

bool QZRuntime::classExists(std::string_view className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [key, operation] : r.table)
        if (key.first == className) return true;
    return false;
}

bool QZRuntime::respondsToSelector(std::string_view className, std::string_view selector) {
    return static_cast<bool>(classOperation(className, selector));
}

QZRuntime::ClassOperation QZRuntime::classOperation(std::string_view className, std::string_view selector) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.table.find(std::pair<std::string, std::string>(className, selector));
    return it == r.table.end() ? ClassOperation() : it->second;
}

void QZRuntime::registerClassOperation(const std::string& className, const std::string& selector,
                                       ClassOperation operation) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (operation)
        r.table[{className, selector}] = std::move(operation);
    else
        r.table.erase({className, selector});
}

}  // namespace veskit
