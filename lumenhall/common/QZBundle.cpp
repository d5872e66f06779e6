/*
 * Finds portal resource files. When the settings flag says the application runs embedded, it looks
 * in the resource bundle inside the main bundle; otherwise it uses the main bundle's own lookup.
 */
#include "common/QZBundle.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kResourceBundle = "QZPortalRelevanceSDKResources";
}  // namespace

bool QZBundle::isEmbedded() { return QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework); }

fs::path QZBundle::resourceBundlePath() {
    return foundation::bundle::mainBundlePath() / (std::string(kResourceBundle) + ".bundle");
}

std::optional<fs::path> QZBundle::pathForPortalResource(const std::string& name, const std::string& type) {
    if (!isEmbedded()) return foundation::bundle::pathForResource(name, type);
    auto file = type.empty() ? name : name + "." + type;
    // An empty type takes the name as the whole file name. A file name of more than one path
    // component is refused, so the lookup stays inside the resource bundle folder.
    if (!foundation::files::isSinglePathComponent(file)) return std::nullopt;
    auto path = resourceBundlePath() / file;
    if (!foundation::files::exists(path)) return std::nullopt;
    return path;
}
