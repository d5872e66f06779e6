/*
 * Declares the factory's four loaders. Each matches the info's "type" text exactly and returns an
 * empty std::any when it builds nothing.
 */
#pragma once
// The factory's loaders: plain values, screens by class name, navigation
// actions and colour texts.

#include <optional>
#include <set>
#include <string>

#include "common/IOC/IOCInstanceLoader.h"
#include "platform/ui/Color.h"

class IOCInstanceLoader_Collection : public IOCInstanceLoaderProtocol {
public:
    // NSDictionary, NSArray, NSString, NSNumber and NSData all go to this one loader.
    static const std::set<std::string>& typesSupported();
    bool supportType(const std::string& type) const override;
    std::any instanceForInfo(const foundation::Value& info) override;
};

class IOCInstanceLoader_ViewController : public IOCInstanceLoaderProtocol {
public:
    bool supportType(const std::string& type) const override;
    std::any instanceForInfo(const foundation::Value& info) override;
};

class IOCInstanceLoader_Action : public IOCInstanceLoaderProtocol {
public:
    bool supportType(const std::string& type) const override;
    std::any instanceForInfo(const foundation::Value& info) override;
};

// Matches "UIColor"; parse is static, so colour text can be read without a factory.
class IOCInstanceLoader_UIColor : public IOCInstanceLoaderProtocol {
public:
    bool supportType(const std::string& type) const override;
    std::any instanceForInfo(const foundation::Value& info) override;
    // "{r,g,b,a}" components 0-255 (missing ones 1.0) or "0xRRGGBBAA".
    static std::optional<ui::Color> parse(const std::string& text);
};
