#pragma once
// Reading style dictionaries of the styled widgets.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

class IOCInstanceLoader;

namespace qzstyle {

// The style dictionary the factory builds for `uiid` (nothing when unknown or not a dictionary).
foundation::Value styleForIdentifier(const std::string& uiid);
// A colour text of the style (nullopt when absent; a non-text value is logged and skipped).
std::optional<std::optional<ui::Color>> color(const foundation::Value& style, const char* key);
std::optional<double> number(const foundation::Value& style, const char* key);
const std::string* text(const foundation::Value& style, const char* key);
// Solid background images: 1 by 1 with caps 0 (normal state), 3 by 3 with caps 1 (other states).
std::shared_ptr<ui::Image> solidImage(const ui::Color& color, bool normalState);
// Text of the main bundle's default string table (the key itself when missing).
std::string mainBundleString(const std::string& key);

}  // namespace qzstyle
