/*
 * Sends this class's profile questions to one QZMobileProvision that lives for the whole process.
 * Its single record "rynSDKInfo" is stored in the application group's container through the shared
 * appgroup record helpers. Every record call looks up the group and the container again, so the
 * path follows the current profile.
 */
#include "utility/appGroup/QZSaveGetAppGroupUtilMes.h"

#include "platform/foundation/Sandbox.h"
#include "utility/appGroup/QZAppGroupRecords.h"
#include "utility/appGroup/QZMobileProvision.h"

namespace {

QZMobileProvision& provision() {
    // This object is never destroyed, so the reset hook it registers, and the this pointer that
    // hook captures, stay valid until the process ends.
    static auto* kept = new QZMobileProvision;  // lives for the process
    return *kept;
}

std::optional<std::filesystem::path> recordPath() {
    auto group = QZSaveGetAppGroupUtilMes::appGroupIdentifier();
    if (!group) return std::nullopt;
    auto container = foundation::sandbox::appGroupContainer(*group);
    // An empty container path from the sandbox means there is no container. Writes then answer
    // false and reads give nothing.
    if (container.empty()) return std::nullopt;
    return container / "rynSDKInfo";
}

}  // namespace

std::optional<foundation::Value> QZSaveGetAppGroupUtilMes::getMobileProvision() { return provision().profile(); }

std::optional<std::string> QZSaveGetAppGroupUtilMes::appGroupIdentifier() {
    return provision().appGroupIdentifier(__PRETTY_FUNCTION__);
}

std::optional<std::string> QZSaveGetAppGroupUtilMes::teamIdentifier() { return provision().teamIdentifier(); }

bool QZSaveGetAppGroupUtilMes::writeDataToAppGroup(const foundation::Value& dictionary) {
    auto path = recordPath();
    return path && appgroup::writeDictionary(*path, dictionary);
}

std::optional<foundation::Value> QZSaveGetAppGroupUtilMes::readFromAppGroup() {
    auto path = recordPath();
    if (!path) return std::nullopt;
    return appgroup::readDictionary(*path);
}
