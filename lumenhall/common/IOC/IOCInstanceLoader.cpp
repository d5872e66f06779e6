/*
 * Builds objects from factory infos and injects their properties. instanceForIdentifier looks an
 * identifier up in factories_ and guards against reference cycles with creating_. instanceForInfo
 * hands an info to the first loader supporting its "type", then applies its "property" dictionary.
 * applyPropertyOn and setCreated build each property value through instanceForInfo again. Loaders
 * resolve "ref" entries through the shared instance, so building recurses through this object.
 */
#include "common/IOC/IOCInstanceLoader.h"

#include <algorithm>

#include "common/IOC/IOCInstanceLoaders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

namespace ioc {

// Values, colours and an empty result all give nullptr; only an object held as
// shared_ptr<ui::Object> is returned.
std::shared_ptr<ui::Object> objectOf(const std::any& built) {
    if (auto* o = std::any_cast<std::shared_ptr<ui::Object>>(&built)) return *o;
    return nullptr;
}

const foundation::Value* valueOf(const std::any& built) { return std::any_cast<foundation::Value>(&built); }

}  // namespace ioc

IOCInstanceLoader::IOCInstanceLoader() { ioc::registerClasses(); }

std::shared_ptr<IOCInstanceLoader> IOCInstanceLoader::sharedInstance() {
    return foundation::SharedInstances::getShared<IOCInstanceLoader>();
}

void IOCInstanceLoader::addFactory(const Value& factory) {
    const auto* dict = factory.asDict();
    if (!dict) {
        QZLOG("factory description is not a dictionary; nothing added");
        return;
    }
    for (const auto& [identifier, info] : *dict) factories_[identifier] = info;
}

void IOCInstanceLoader::addInstanceLoader(std::shared_ptr<IOCInstanceLoaderProtocol> loader) {
    if (loader) loaders_.push_back(std::move(loader));
}

void IOCInstanceLoader::removeInstanceLoader(const std::shared_ptr<IOCInstanceLoaderProtocol>& loader) {
    loaders_.erase(std::remove(loaders_.begin(), loaders_.end(), loader), loaders_.end());
}

std::any IOCInstanceLoader::instanceForIdentifier(const std::string& identifier) {
    auto it = factories_.find(identifier);
    if (it == factories_.end()) {
        QZLOGF("no factory entry %s", identifier.c_str());
        return {};
    }
    // Example: A's info refers to B and B's refers back to A; while A is still on creating_, the
    // nested lookup of A returns an empty result instead of recursing without end.
    if (std::find(creating_.begin(), creating_.end(), identifier) != creating_.end()) {
        QZLOGF("ref cycle at %s; nothing created", identifier.c_str());
        return {};
    }
    creating_.push_back(identifier);
    const Value info = it->second;  // the entry may be replaced while building
    std::any built = instanceForInfo(info);
    creating_.pop_back();
    return built;
}

std::any IOCInstanceLoader::instanceForInfo(const Value& info) {
    if (!info.isDictionary()) {
        QZLOG("factory info is not a dictionary; nothing created");
        return {};
    }
    const auto* type = info["type"].asString();
    if (!type) {
        QZLOG("factory info without a type text; nothing created");
        return {};
    }
    // A copy is iterated so loaders can be added or removed while building. The first supporting
    // loader wins, so registration order decides. "property" is applied even to a resolved ref, on
    // top of that entry's own properties.
    for (const auto& loader : std::vector(loaders_)) {
        if (!loader->supportType(*type)) continue;
        std::any built = loader->instanceForInfo(info);
        if (info.has("property")) {
            if (auto target = ioc::objectOf(built)) applyPropertyOn(target, info["property"]);
        }
        return built;
    }
    QZLOGF("no loader for type %s", type->c_str());
    return {};
}

void IOCInstanceLoader::setCreated(const std::shared_ptr<ui::Object>& target, const std::string& key,
                                   const Value& info, bool append) {
    auto& registry = ui::ClassRegistry::shared();
    std::any built = instanceForInfo(info);
    // A single dictionary marked "isArray" is appended like a list item; an empty result is never
    // appended.
    if (append || info["isArray"].boolValue()) {
        if (!built.has_value()) return;  // nothing built adds no element
        if (!registry.appendValue(*target, key, built)) QZLOGF("cannot append to %s", key.c_str());
    } else if (!registry.setValue(*target, key, built)) {
        QZLOGF("cannot set property %s", key.c_str());
    }
    // Example: reverseRef "viewController" on an action added to a screen sets that action's
    // owning screen to the screen.
    if (const auto* reverse = info["reverseRef"].asString(); reverse && !reverse->empty()) {
        if (auto created = ioc::objectOf(built)) {
            if (!registry.setValue(*created, *reverse, std::any(target)))
                QZLOGF("cannot set reverse reference %s", reverse->c_str());
        }
    }
}

void IOCInstanceLoader::applyPropertyOn(const std::shared_ptr<ui::Object>& target, const Value& property) {
    if (!target) return;
    const auto* dict = property.asDict();
    if (!dict) {
        QZLOG("property description is not a dictionary; ignored");
        return;
    }
    for (const auto& [key, value] : *dict) {
        QZLOGF("property is %s %s", key.c_str(), value.toJson().value_or("?").c_str());
        // Only dictionaries and arrays are built; plain strings or numbers here are logged above
        // and otherwise ignored.
        if (value.isDictionary()) {
            setCreated(target, key, value, false);
        } else if (const auto* items = value.asArray()) {
            for (const auto& item : *items) setCreated(target, key, item, true);
        }
    }
}

// Later plists replace equal identifiers, so the idiom-specific plist overrides "ViewController"
// and "customProperty" overrides all. Each call appends another set of loaders; the colour loader
// is not among them.
void IOCInstanceLoader::loadBundleFactories() {
    const bool pad = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    for (const std::string name : {"ViewController", "ActionHandler", pad ? "ViewController-iPad" : "ViewController-iPhone",
                                   "customProperty"}) {
        if (auto plist = foundation::bundle::plistResource(name)) addFactory(*plist);
    }
    addInstanceLoader(std::make_shared<IOCInstanceLoader_Collection>());
    addInstanceLoader(std::make_shared<IOCInstanceLoader_ViewController>());
    addInstanceLoader(std::make_shared<IOCInstanceLoader_Action>());
}
