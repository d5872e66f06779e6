/*
 * Maps the system's machine identifier to the model name sent to the server. The identifier is
 * read from the platform on each call; nothing is cached. When a formatted name is wanted, the
 * identifier is logged and looked up linearly in a constant table. Failing a match, the code falls
 * back to a generic pad name or the raw identifier. The table is the only data and is never
 * changed, so lookups from several threads share nothing that is written.
 */
#include "utility/device/SSHardwareInfo.h"

#include <string_view>

#include "platform/system/MachineIdentifier.h"
#include "utility/log/LogHelper.h"

namespace {

// Both columns view string literals, so the table is built at compile time and needs no
// allocation.
struct ModelRow {
    std::string_view identifier;
    std::string_view name;
};

// Looked up in order; the first matching row wins.
constexpr ModelRow kModels[] = {
    {"i386", "iPhone Simulator"},
    {"x86_64", "iPhone Simulator"},
    {"iPhone1,1", "iPhone"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},
    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5(GSM)"},
    {"iPhone5,2", "iPhone 5(GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5c(GSM)"},
    {"iPhone5,4", "iPhone 5c(GSM+CDMA)"},
    {"iPhone6,1", "iPhone 5s(GSM)"},
    {"iPhone6,2", "iPhone 5s(GSM+CDMA)"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"},
    {"iPhone8,4", "iPhone SE"},
    {"iPhone9,1", "iPhone7"},
    {"iPhone9,2", "iPhone7 Plus"},
    {"iPhone9,3", "iPhone7"},
    {"iPhone9,4", "iPhone7 plus"},
    {"iPhone10,1", "iPhone8"},
    {"iPhone10,4", "iPhone8"},
    {"iPhone10,2", "iPhone8Plus"},
    {"iPhone10,3", "iPhone X"},
    {"iPhone10,5", "iPhone 8 Plus"},
    {"iPhone10,6", "iPhoneX"},
    {"iPhone11,2", "iPhone XS"},
    {"iPhone11,4", "iPhone XS Max"},
    {"iPhone11,6", "iPhone XS Max"},
    {"iPhone11,8", "iPhone XR"},
    {"iPhone12,1", "iPhone 11"},
    {"iPhone12,3", "iPhone 11 Pro"},
    {"iPhone12,5", "iPhone 11 Pro Max"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPod7,1", "iPod Touch 6G"},
    {"iPod9,1", "iPod Touch 7G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2(WiFi)"},
    {"iPad2,2", "iPad 2(GSM)"},
    {"iPad2,3", "iPad 2(CDMA)"},
    {"iPad2,4", "iPad 2(WiFi + New Chip)"},
    {"iPad2,5", "iPad mini(WiFi)"},
    {"iPad2,6", "iPad mini(GSM)"},
    {"iPad2,7", "iPad mini(GSM+CDMA)"},
    {"iPad3,1", "iPad 3(WiFi)"},
    {"iPad3,2", "iPad 3(GSM+CDMA)"},
    {"iPad3,3", "iPad 3(GSM)"},
    {"iPad3,4", "iPad 4(WiFi)"},
    {"iPad3,5", "iPad 4(GSM)"},
    {"iPad3,6", "iPad 4(GSM+CDMA)"},
    {"iPad4,1", "iPad Air(WiFi)"},
    {"iPad4,2", "iPad Air(Cellular)"},
    {"iPad4,3", "iPad Air(Cellular)"},
    {"iPad4,4", "iPad mini 2(WiFi)"},
    {"iPad4,5", "iPad mini 2(Cellular)"},
    {"iPad4,6", "iPad mini 2(Cellular)"},
    {"iPad4,7", "iPad mini 3"},
    {"iPad4,8", "iPad mini 3"},
    {"iPad4,9", "iPad mini 3"},
    {"iPad5,1", "iPad mini 4(WiFi)"},
    {"iPad5,2", "iPad mini 4(Cellular)"},
    {"iPad5,3", "iPad Air 2(WiFi)"},
    {"iPad5,4", "iPad Air 2(WiFi)"},
    {"iPad5,5", "iPad Air 2(Cellular)"},
    {"iPad6,3", "9.7-inch iPad Pro(WiFi)"},
    {"iPad6,4", "9.7-inch iPad Pro(Cellular)"},
    {"iPad6,7", "12.9-inch iPad Pro(WiFi)"},
    {"iPad6,8", "12.9-inch iPad Pro(Cellular)"},
    {"iPad6,11", "iPad (5th generation)"},
    {"iPad6,12", "iPad (5th generation)"},
    {"iPad7,1", "iPad Pro (12.9-inch) (2nd generation)"},
    {"iPad7,2", "iPad Pro (12.9-inch) (2nd generation)"},
    {"iPad7,3", "iPad Pro (10.5-inch)"},
    {"iPad7,4", "iPad Pro (10.5-inch)"},
    {"iPad7,5", "iPad (6th generation)"},
    {"iPad7,6", "iPad (6th generation)"},
    {"iPad7,11", "iPad (7th generation)"},
    {"iPad7,12", "iPad (7th generation)"},
    {"iPad8,1", "iPad Pro (11-inch) Wi-Fi"},
    {"iPad8,2", "iPad Pro (11-inch) Wi-Fi"},
    {"iPad8,3", "iPad Pro (11-inch) Wi-Fi + Cellular"},
    {"iPad8,4", "iPad Pro (11-inch) Wi-Fi + Cellular"},
    {"iPad8,5", "iPad Pro (12.9-inch) (3rd generation) Wi-Fi"},
    {"iPad8,6", "iPad Pro (12.9-inch) (3rd generation) Wi-Fi"},
    {"iPad8,7", "iPad Pro (12.9-inch) (3rd generation) Wi-Fi + Cellular"},
    {"iPad8,8", "iPad Pro (12.9-inch) (3rd generation) Wi-Fi + Cellular"},
    {"iPad11,1", "iPad mini (5th generation) Wi-Fi"},
    {"iPad11,2", "iPad mini (5th generation) Wi-Fi + Cellular"},
    {"iPad11,3", "iPad Air (3rd generation) Wi-Fi"},
    {"iPad11,4", "iPad Air (3rd generation) Wi-Fi + Cellular"},
};

}  // namespace

std::string SSHardwareInfo::systemDeviceTypeFormatted(bool formatted) {
    // The identifier is fetched anew on every call, formatted or not.
    std::string identifier = sys::machineIdentifier();
    // The raw identifier skips the log and the table entirely.
    if (!formatted) return identifier;
    // Every formatted call logs the identifier before the lookup, including calls whose identifier
    // has no table row.
    QZLOG("DeviceType-----------------" + identifier);
    // The scan runs in table order and the match is exact, so a difference in case or an extra
    // character misses. An identifier listed twice would always take its first row.
    for (const auto& row : kModels) {
        // The name is copied out of the table into a new string.
        if (row.identifier == identifier) return std::string(row.name);
    }
    // Example: "iPad99,1" has no row and comes back as "iPad". The prefix test is case-sensitive.
    if (identifier.starts_with("iPad")) return "iPad";
    // Any other unknown identifier, including an empty one, is returned unchanged.
    return identifier;
}
