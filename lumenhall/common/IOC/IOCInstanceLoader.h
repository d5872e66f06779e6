#pragma once
// The object factory: builds screens, actions, values and colours from the
// descriptions ("infos") merged from the bundle's factory plists, and injects
// properties into what it builds. One shared instance per process.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Object.h"

// A loader builds the objects of the types it supports. A built object is a
// std::shared_ptr<ui::Object>, a foundation::Value or a ui::Color held in a
// std::any; an empty std::any means nothing was built.
class IOCInstanceLoaderProtocol {
public:
    virtual ~IOCInstanceLoaderProtocol() = default;
    virtual bool supportType(const std::string& type) const = 0;
    virtual std::any instanceForInfo(const foundation::Value& info) = 0;
};

class IOCInstanceLoader : public ui::Object {
public:
    IOCInstanceLoader();

    static std::shared_ptr<IOCInstanceLoader> sharedInstance();

    const foundation::Value::Dictionary& factories() const { return factories_; }
    const std::vector<std::shared_ptr<IOCInstanceLoaderProtocol>>& instanceLoaders() const { return loaders_; }

    // Merges a dictionary of identifier -> info; equal identifiers are replaced.
    void addFactory(const foundation::Value& factory);
    void addInstanceLoader(std::shared_ptr<IOCInstanceLoaderProtocol> loader);
    void removeInstanceLoader(const std::shared_ptr<IOCInstanceLoaderProtocol>& loader);

    std::any instanceForIdentifier(const std::string& identifier);
    std::any instanceForInfo(const foundation::Value& info);
    void applyPropertyOn(const std::shared_ptr<ui::Object>& target, const foundation::Value& property);

    // The main bundle's factory plists and the standard loaders (launch set-up).
    void loadBundleFactories();

private:
    void setCreated(const std::shared_ptr<ui::Object>& target, const std::string& key, const foundation::Value& info,
                    bool append);

    foundation::Value::Dictionary factories_;
    std::vector<std::shared_ptr<IOCInstanceLoaderProtocol>> loaders_;
    std::vector<std::string> creating_;  // identifiers being built (ref cycle guard)
};

// Helpers for reading what the factory built.
namespace ioc {
std::shared_ptr<ui::Object> objectOf(const std::any& built);
template <class T>
std::shared_ptr<T> objectAs(const std::any& built) {
    return std::dynamic_pointer_cast<T>(objectOf(built));
}
const foundation::Value* valueOf(const std::any& built);
// Registers the application's classes, protocols and properties with the
// toolkit's class registry (idempotent).
void registerClasses();
// Every screen class with the base views and styled widgets (called by
// registerClasses). The list lives with the shell (shell/ShellClasses.cpp), the
// one place below the top-level files that knows the screens.
void registerShellClasses();
}  // namespace ioc
