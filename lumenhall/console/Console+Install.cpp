// The console's "install": an application put on the device by hand; and the
// URL scheme a calling application declares ("open ... from <id> scheme <s>").

#include "console/Console.h"

#include <algorithm>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZRuntime.h"

namespace console {

namespace {

// A sandboxed build's engine leaves the application's record in the shared
// container, as it does on the device when it first starts.
bool writeEngineRecord(const std::string& id, const std::string& version, const std::vector<std::string>& schemes) {
    // The dictionary data comes from an operation the runtime looks up by class and selector name.
    // When the lookup gives nothing, the function returns false without storing anything.
    auto build = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
    foundation::Value::Array declared;
    for (const auto& scheme : schemes) declared.emplace_back(scheme);
    const auto record = foundation::Value::dict({{"CFBundleIdentifier", id},
                                                 {"CFBundleShortVersionString", version},
                                                 {"CFBundleURLSchemes", foundation::Value(std::move(declared))}});
    // Both the lookup and the store must succeed for true. The callers turn false into a refusal
    // or a partial-success answer.
    return build && veskit::QZAppUtil::storeWithInfo(build(record), id, false);
}

}  // namespace

Console::Outcome Console::install(const std::string& arguments) {
    // The arguments split at the first space. The id is what comes before it, and the version runs
    // from the next non-space character to the end.
    const auto space = arguments.find(' ');
    const std::string id = arguments.substr(0, space);
    const std::string version =
        space == std::string::npos ? std::string() : arguments.substr(arguments.find_first_not_of(' ', space));
    // A second space in the version is refused, so "app.one 1.0 #qze" fails while "app.one
    // 1.0#qze" passes.
    if (id.empty() || version.empty() || version.find(' ') != std::string::npos)
        return {Outcome::Kind::Refused, "install needs an application id and a version"};
    // An id made of more than one path component is refused before it reaches the workspace.
    if (!foundation::files::isSinglePathComponent(id)) return {Outcome::Kind::Refused, "\"" + id + "\" is no application id"};
    const foundation::Value info = foundation::Value::dict(
        {{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}, {"CFBundleVersion", version}});
    // A sandboxed build carries the engine's extension.
    std::vector<foundation::Value> plugIns;
    // The engine's plug-in takes the id with ".qzex" appended, for example "app.one.qzex".
    if (version.find("#qze") != std::string::npos)
        plugIns.push_back(foundation::Value::dict({{"CFBundleIdentifier", id + ".qzex"}}));
    if (!sys::Workspace::defaultWorkspace().installApplication(info, plugIns))
        return {Outcome::Kind::Refused, id + " could not be installed"};
    // The engine record is written here with no schemes. declareScheme writes it again with the
    // full scheme list once a scheme is declared.
    if (!plugIns.empty() && !writeEngineRecord(id, version, {}))
        return {Outcome::Kind::Refused, id + " is installed, but its engine's record could not be written"};
    return {Outcome::Kind::Done, id + " " + version + " is installed" +
                                     (plugIns.empty() ? "" : " with the engine's plug-in " + id + ".qzex")};
}

// Returns the empty text when the scheme is declared, else the reason. open turns that reason into
// a refusal.
std::string Console::declareScheme(const std::string& id, const std::string& scheme) {
    if (scheme.empty() || scheme.find_first_of(":/ ") != std::string::npos) return "\"" + scheme + "\" is no URL scheme";
    auto& workspace = sys::Workspace::defaultWorkspace();
    const auto proxy = workspace.applicationProxyForIdentifier(id);
    if (!proxy) return id + " is not installed, so it declares no scheme";
    std::vector<std::string> schemes = proxy->urlSchemes;
    // A scheme the proxy already lists skips the Info.plist rewrite, but the engine record below
    // is still written again.
    if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
        schemes.push_back(scheme);
        foundation::Value info = proxy->infoDictionary;
        foundation::Value::Array types;
        // Existing URL types are kept, and one new entry holding only this scheme is appended.
        // Declaring two schemes one after the other therefore adds two entries.
        if (const auto* existing = info["CFBundleURLTypes"].asArray()) types = *existing;
        types.push_back(foundation::Value::dict({{"CFBundleURLSchemes", foundation::Value::array({scheme})}}));
        info.set("CFBundleURLTypes", foundation::Value(std::move(types)));
        const auto plist = info.toXmlPlist();
        // The plist is written into the id's folder under the sandbox's applications folder. A
        // failed conversion or write returns before the engine record is touched.
        if (!plist || !foundation::files::writeFileAtomic(foundation::sandbox::applications() / id / "Info.plist", *plist))
            return "the scheme could not be written into " + id + "'s Info.plist";
    }
    const std::string version = proxy->shortVersionString.value_or("");
    // schemes holds the proxy's schemes plus the new one, so the engine record lists every
    // declared scheme. It is written only for a version carrying "#qze".
    if (version.find("#qze") != std::string::npos && !writeEngineRecord(id, version, schemes))
        return id + " declares the scheme, but its engine's record could not be written";
    return {};
}

}  // namespace console
