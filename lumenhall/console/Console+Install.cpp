// The console's "install": an application put on the device by hand.

#include "console/Console.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZRuntime.h"

namespace console {

Console::Outcome Console::install(const std::string& arguments) {
    const auto space = arguments.find(' ');
    const std::string id = arguments.substr(0, space);
    const std::string version =
        space == std::string::npos ? std::string() : arguments.substr(arguments.find_first_not_of(' ', space));
    if (id.empty() || version.empty() || version.find(' ') != std::string::npos)
        return {Outcome::Kind::Refused, "install needs an application id and a version"};
    if (!foundation::files::isSinglePathComponent(id)) return {Outcome::Kind::Refused, "\"" + id + "\" is no application id"};
    const foundation::Value info = foundation::Value::dict(
        {{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}, {"CFBundleVersion", version}});
    // A sandboxed build carries the engine's extension.
    std::vector<foundation::Value> plugIns;
    if (version.find("#qze") != std::string::npos)
        plugIns.push_back(foundation::Value::dict({{"CFBundleIdentifier", id + ".qzex"}}));
    if (!sys::Workspace::defaultWorkspace().installApplication(info, plugIns))
        return {Outcome::Kind::Refused, id + " could not be installed"};
    // A sandboxed build's engine leaves the application's record in the shared
    // container, as it does on the device when it first starts.
    if (!plugIns.empty()) {
        auto build = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
        const auto record = foundation::Value::dict({{"CFBundleIdentifier", id},
                                                     {"CFBundleShortVersionString", version},
                                                     {"CFBundleURLSchemes", foundation::Value::array({})}});
        if (!build || !veskit::QZAppUtil::storeWithInfo(build(record), id, false))
            return {Outcome::Kind::Refused, id + " is installed, but its engine's record could not be written"};
    }
    return {Outcome::Kind::Done, id + " " + version + " is installed" +
                                     (plugIns.empty() ? "" : " with the engine's plug-in " + id + ".qzex")};
}

}  // namespace console
