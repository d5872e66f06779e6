/*
 * The stored version text is split at the engine tag on every read, and nothing is cached.
 */
#include "veskit/lib/AppPrivateAPI/QZiOSXILMApp.h"

namespace veskit {

QZiOSXILMApp::QZiOSXILMApp() : QZLMApp(std::nullopt) {}

std::optional<std::string> QZiOSXILMApp::qzeVersion() const {
    if (!versionText_) return std::nullopt;
    auto pieces = splitAtEngineTag(*versionText_);
    // With the header's splitting, "2.1#qze" gives the pieces "2.1" and "". So this returns
    // nothing, while shortVersionString returns "2.1".
    if (pieces.size() < 2 || pieces[1].empty()) return std::nullopt;
    return pieces[1];
}

std::optional<std::string> QZiOSXILMApp::shortVersionString() const {
    if (!versionText_) return std::nullopt;
    auto pieces = splitAtEngineTag(*versionText_);
    if (pieces.front().empty()) return std::nullopt;
    return pieces.front();
}

}  // namespace veskit
