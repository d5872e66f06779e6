/*
 * Builds the used-device list: first an entry for this device whose time is the localized
 * now-using text, then each history entry that has string "operateDevice" and "loginTime" values,
 * copied as device/time dictionaries in history order.
 */
#include "view/home/leftSlide/QZUsedDevices.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "utility/language/QZLanguageUtil.h"

namespace qzslide {

foundation::Value::Array usedDevices(const std::string& thisDevice) {
    using foundation::Value;
    const auto history = QZDatabaseOperation::sharedInstance().deviceHisArray();
    Value::Array devices;
    devices.push_back(Value::dict({{"device", Value(thisDevice)},
                                   {"time", Value(QZLocalizedString("QZMainMessView_used_device_now_using"))}}));
    for (const auto& entry : history) {
        const auto* device = entry["operateDevice"].asString();
        const auto* time = entry["loginTime"].asString();
        // Devices are compared as exact strings, so history entries for this device never repeat
        // the first entry.
        if (!device || !time || *device == thisDevice) continue;
        devices.push_back(Value::dict({{"device", Value(*device)}, {"time", Value(*time)}}));
    }
    return devices;
}

}  // namespace qzslide
