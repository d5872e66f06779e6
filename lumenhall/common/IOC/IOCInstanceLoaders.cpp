/*
 * Implements the four loaders. The collection loader returns the info's "value" unchanged. The
 * screen loader creates a registered class by name, or resolves a "ref" through the shared
 * factory. The action loader resolves refs the same way or builds a fresh action from three string
 * fields. The colour loader parses colour text.
 */
#include "common/IOC/IOCInstanceLoaders.h"

#include <cctype>
#include <cstdlib>

#include "common/IOC/IOCAction.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

const std::set<std::string>& IOCInstanceLoader_Collection::typesSupported() {
    static const std::set<std::string> types{"NSDictionary", "NSArray", "NSString", "NSNumber", "NSData"};
    return types;
}

bool IOCInstanceLoader_Collection::supportType(const std::string& type) const { return typesSupported().count(type) > 0; }

std::any IOCInstanceLoader_Collection::instanceForInfo(const Value& info) {
    const Value& value = info["value"];
    // The value is returned whatever its kind; the type name, such as "NSNumber", is not checked
    // against it.
    if (value.isNil()) return {};
    return value;
}

bool IOCInstanceLoader_ViewController::supportType(const std::string& type) const { return type == "viewController"; }

std::any IOCInstanceLoader_ViewController::instanceForInfo(const Value& info) {
    if (const auto* className = info["className"].asString()) {
        auto& registry = ui::ClassRegistry::shared();
        auto object = registry.hasClass(*className) ? registry.create(*className) : nullptr;
        if (!object) {
            QZLOGF("no class named %s; no screen created", className->c_str());
            return {};
        }
        // An empty xibName leaves the nib unset, and an object that is not a ViewController is
        // returned without one.
        if (const auto* xib = info["xibName"].asString(); xib && !xib->empty()) {
            if (auto vc = std::dynamic_pointer_cast<ui::ViewController>(object)) vc->setNibName(*xib);
        }
        return object;
    }
    if (const auto* ref = info["ref"].asString()) return IOCInstanceLoader::sharedInstance()->instanceForIdentifier(*ref);
    QZLOG("screen info names neither a class nor a ref");
    return {};
}

bool IOCInstanceLoader_Action::supportType(const std::string& type) const { return type == "action"; }

std::any IOCInstanceLoader_Action::instanceForInfo(const Value& info) {
    if (const auto* ref = info["ref"].asString()) return IOCInstanceLoader::sharedInstance()->instanceForIdentifier(*ref);
    // The owning screen and the target info are not set here; the factory applies them afterwards
    // from the info's "property" entries.
    auto action = std::make_shared<IOCAction>();
    if (const auto* v = info["actionIdentifier"].asString()) action->setActionIdentifier(*v);
    if (const auto* v = info["presentationType"].asString()) action->setPresentationType(*v);
    if (const auto* v = info["transitionType"].asString()) action->setTransitionType(*v);
    return std::static_pointer_cast<ui::Object>(action);
}

bool IOCInstanceLoader_UIColor::supportType(const std::string& type) const { return type == "UIColor"; }

std::any IOCInstanceLoader_UIColor::instanceForInfo(const Value& info) {
    const auto* text = info["value"].asString();
    auto color = text ? parse(*text) : std::nullopt;
    if (!color) {
        QZLOG("colour text is not a colour; nothing created");
        return {};
    }
    return *color;
}

std::optional<ui::Color> IOCInstanceLoader_UIColor::parse(const std::string& text) {
    if (!text.empty() && text.front() == '{') {
        auto close = text.find('}');
        // The first closing brace must be the last character, so "{1}}" or "{1} " is rejected.
        if (close != text.size() - 1) return std::nullopt;
        std::string inner = text.substr(1, close - 1);
        double parts[4] = {1, 1, 1, 1};
        std::size_t start = 0;
        // Example: "{255,0,0}" gives 1, 0, 0, and the fourth part keeps its 1, an opaque red.
        // Parts past the fourth are ignored, non-numeric ones read as 0, and values above 255 are
        // not clamped.
        for (int i = 0; i < 4 && start <= inner.size(); ++i) {
            auto comma = inner.find(',', start);
            std::string part = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            parts[i] = static_cast<double>(std::atoi(part.c_str())) / 255.0;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return ui::Color{parts[0], parts[1], parts[2], parts[3]};
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const char* digits = text.c_str() + 2;
        // Example: "0xFF000080" gives red 1, green 0, blue 0 and alpha 128/255. A six-digit
        // "0xFF0000" gives red 0, green 1, blue 0, alpha 0. A bare "0x" fails this check.
        if (!std::isxdigit(static_cast<unsigned char>(*digits))) return std::nullopt;
        unsigned long long v = std::strtoull(digits, nullptr, 16);
        auto byte = [&](int shift) { return static_cast<double>((v >> shift) & 0xFF) / 255.0; };
        return ui::Color{byte(24), byte(16), byte(8), byte(0)};
    }
    return std::nullopt;
}
