// The common lock, no-trace, launch, monitor and encryption settings that the
// sandbox engine of every managed application reads from the common policy
// folder, and the per-application validity window.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/foundation/Files.h"
#include "veskit/NSStringMd5.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZWallClock.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/LockFile.h"
#include "veskit/filemanager/QZPlainPlist.h"

namespace veskit {

namespace {

namespace files = foundation::files;
using foundation::Value;

// This file holds the qzmd5 of the passcode, never the passcode as given.
constexpr const char* kPasscode = "passcode";
constexpr const char* kPasscodeTimestamp = "passcodetimestamp";
constexpr const char* kTouchID = "touchIDEnable";
constexpr const char* kErrorCount = "GP_errorCount.json";
constexpr const char* kTimeOut = "timeOut";
constexpr const char* kTrace = "trace.plist";
constexpr const char* kLaunched = "launched.plist";
constexpr const char* kLaunchedForApps = "launchedforApps.plist";
constexpr const char* kCheckMClient = "isCheckMClient";
constexpr const char* kForegroundMonitor = "foregroundmonitor";
constexpr const char* kEncryption = "encryption.json";

// "%f" writes six decimals, so 1.5 becomes "1.500000". snprintf cuts off text that does not fit in
// 64 bytes.
std::string secondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

// A lock timestamp as the file holds it, in seconds since 1970; 0, as for none, when it is
// not a finite number (another application may have written it).
double timestampOf(const Value& value, const char* file) {
    // NaN and the infinities fall through to 0, which reads as no timestamp.
    const double seconds = value.doubleValue();
    if (std::isfinite(seconds)) return seconds;
    VESKIT_LOG(foundation::LogLevel::Warning, std::string("lock timestamp is not a finite number, read as none: ") + file);
    return 0;
}

std::optional<std::string> textOf(const Value& value, const char* file) {
    // Only a text payload is returned. Nothing stays silent, and any other kind is logged.
    if (const std::string* text = value.asString()) return *text;
    if (!value.isNothing()) VESKIT_LOG(foundation::LogLevel::Warning, std::string("settings file holds no text, read as empty: ") + file);
    return std::nullopt;
}

}  // namespace

bool QZFileManager::setAppLockPasscode(const std::optional<std::string>& passcode) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    // With no passcode the file is removed, which clears the lock passcode.
    if (!passcode) return files::removeAll(*dir / kPasscode);
    return writeStr(qzmd5(*passcode), *dir / kPasscode);
}

std::optional<std::string> QZFileManager::appLockPasscode() {
    auto dir = commonPolicyDirURL();
    return dir ? textOf(readStrFrom(*dir / kPasscode), kPasscode) : std::nullopt;
}

bool QZFileManager::setAppLockTimestamp(double seconds) {
    auto dir = commonPolicyDirURL();
    return dir && writeStr(secondsText(seconds), *dir / kPasscodeTimestamp);
}

double QZFileManager::appLockTimestamp() {
    auto dir = commonPolicyDirURL();
    if (!dir) return 0;
    auto text = textOf(readStrFromTimeStr(*dir / kPasscodeTimestamp), kPasscodeTimestamp);
    // A missing or empty file gives 0 without a log; any other text is converted through Value's
    // doubleValue.
    return text && !text->empty() ? timestampOf(Value(*text), kPasscodeTimestamp) : 0;
}

bool QZFileManager::setSanboxAppLockTimestamp(double seconds) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    // timestamp.json goes in a folder of this name under the common policy folder, and it is made
    // if missing.
    auto folder = createURLIfNotExists(*dir / kPasscodeTimestamp);
    if (!folder) {
        VESKIT_LOG(foundation::LogLevel::Warning, "lock timestamp folder cannot be made");
        return false;
    }
    // The seconds are stored as "%f" text and read back through doubleValue on the "timestamp"
    // member.
    return qzWritePlainPlist(*folder / "timestamp.json", Value::dict({{"timestamp", secondsText(seconds)}}));
}

double QZFileManager::getSanboxAppLockTimestamp() {
    auto dir = commonPolicyDirURL();
    if (!dir) return 0;
    return timestampOf(qzReadPlainPlist(*dir / kPasscodeTimestamp / "timestamp.json")["timestamp"], "timestamp.json");
}

bool QZFileManager::setTouchIDEnable(bool enable) {
    auto dir = commonPolicyDirURL();
    // The flag is stored as the text "1" or "0", and touchIDEnable reads it back through Value's
    // boolValue.
    return dir && writeStr(enable ? "1" : "0", *dir / kTouchID);
}

bool QZFileManager::touchIDEnable() {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    auto text = textOf(readStrFrom(*dir / kTouchID), kTouchID);
    return text && Value(*text).boolValue();
}

bool QZFileManager::setGesturesPasswordErrorCount(std::int32_t count) {
    auto dir = commonPolicyDirURL();
    return dir && qzWritePlainPlist(*dir / kErrorCount, Value::dict({{"count", std::to_string(count)}}));
}

std::int32_t QZFileManager::gesturesPasswordErrorCount() {
    auto dir = commonPolicyDirURL();
    if (!dir) return 0;
    // The count is stored as text and read as a 64-bit integer. Clamping keeps it in range, so a
    // stored "5000000000" gives 2147483647.
    std::int64_t count = qzReadPlainPlist(*dir / kErrorCount)["count"].intValue();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

bool QZFileManager::setAppLockTimeOut(std::int64_t timeOut) {
    auto dir = commonPolicyDirURL();
    // The timeout is written as decimal text, for example 300 becomes "300".
    return dir && writeStr(std::to_string(timeOut), *dir / kTimeOut);
}

bool QZFileManager::setNoTraceControlEnable(bool enable, const std::string& bundleIdentifier) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    Path file = *dir / kTrace;
    // Read, merge and write under the file's lock so that a writer in another
    // process cannot slip in between and have its entry dropped.
    if (lock(file.string()) != 0) {
        VESKIT_LOG(foundation::LogLevel::Warning, "no-trace list stays locked, not written");
        return false;
    }
    Value flags = qzReadPlainPlist(file);
    // A file that holds no dictionary is started afresh, which drops its earlier content.
    if (!flags.isDictionary()) flags = Value::dict();
    flags.set(bundleIdentifier, enable);
    bool written = qzReplacePlist(file, flags);
    // If unlocking fails, the lock record is cleared so that later writers are not shut out.
    if (unlock(file.string()) != 0) clear_locked_files({file.string()});
    // The engine is notified even when the write failed.
    NSMutableDictionaryqzwriteto::notifyEngine(file);
    return written;
}

bool QZFileManager::getNoTraceControlStatusWithBundleIdentifier(const std::string& bundleIdentifier) {
    auto dir = commonPolicyDirURL();
    return dir && qzReadPlainPlist(*dir / kTrace)[bundleIdentifier].boolValue();
}

bool QZFileManager::setValidTimeEnable(bool enable, double outTime, double updateTime,
                                       const std::string& bundleIdentifier) {
    // This goes in the application's own policy folder, not the common one.
    auto dir = policyDirURLWithAppId(bundleIdentifier);
    if (!dir) return false;
    Value window = Value::dict({{"ValidTimeEnable", enable}, {"ValidOutTime", outTime}, {"ValidUpdateTime", updateTime}});
    return NSMutableDictionaryqzwriteto::writeToFileWithDictionary(*dir / "validTime.plist", window);
}

bool QZFileManager::setFirstLaunchedValue(const Value& value, const std::string& key) {
    // A nil value is refused before the folder lookup.
    if (value.isNil()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "launch flag without value, not written");
        return false;
    }
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    // The dictionary written holds only this key; no earlier content of the file is read or
    // merged, unlike setNoTraceControlEnable.
    Value entry = Value::dict();
    entry.set(key, value);
    return qzWritePlainPlist(*dir / kLaunched, entry);
}

bool QZFileManager::setAppForLaunched(bool value, const std::string& key) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    Value entry = Value::dict();
    entry.set(key, value);
    return qzWritePlainPlist(*dir / kLaunchedForApps, entry);
}

Value QZFileManager::getLaunchedInfo() {
    auto dir = commonPolicyDirURL();
    return dir ? qzReadPlainPlist(*dir / kLaunched) : Value();
}

Value QZFileManager::getPotralLaunchedInfo() {
    auto dir = commonPolicyDirURL();
    return dir ? qzReadPlainPlist(*dir / kLaunchedForApps) : Value();
}

bool QZFileManager::setManagementClientIsChecked(bool checked) {
    auto dir = commonPolicyDirURL();
    return dir && writeStr(checked ? "1" : "0", *dir / kCheckMClient);
}

bool QZFileManager::setForegroundMonitor(bool enable) {
    auto dir = commonPolicyDirURL();
    // isNeedForegroundMonitor is true only for the exact text "YES".
    return dir && NSStringqzwriteto::writeToFile(*dir / kForegroundMonitor, enable ? "YES" : "NO");
}

bool QZFileManager::isNeedForegroundMonitor() {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    auto text = textOf(NSStringqzwriteto::stringWithContentOfFile(*dir / kForegroundMonitor), kForegroundMonitor);
    // An empty optional compares unequal to "YES", so a missing file reads as false.
    return text == "YES";
}

bool QZFileManager::setEncryptKey(const std::string& key, const std::string& type) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    std::int64_t now = qzWholeSecondsSince1970();
    // The trailing NUL is added to the copy only; doKeySwap gets key.size() and never touches it.
    std::vector<char> buffer(key.begin(), key.end());
    buffer.push_back('\0');
    doKeySwap(buffer.data(), static_cast<std::uint32_t>(key.size()));
    Value config = Value::dict({{"timestamp", now},
                                {"encryptKey", std::string(buffer.data(), key.size())},
                                {"encryptType", type}});
    // The working copy is zeroed once the swapped key has been copied into config.
    std::fill(buffer.begin(), buffer.end(), '\0');
    auto json = config.toJsonPretty();
    if (!json) {
        VESKIT_LOG(foundation::LogLevel::Warning, "encryption configuration cannot be written as JSON, not written");
        return false;
    }
    return NSStringqzwriteto::writeToFile(*dir / kEncryption, *json);
}

bool QZFileManager::cleanEncryptionConfig() {
    auto dir = commonPolicyDirURL();
    // The file is left in place with empty text, not removed.
    return dir && NSStringqzwriteto::writeToFile(*dir / kEncryption, "");
}

void doKeySwap(char* buffer, std::uint32_t length) {
    // A zero length or a null buffer is left as it is.
    if (length == 0 || buffer == nullptr) return;
    // The sum of the bytes as signed 8-bit values, in 32-bit arithmetic; it is
    // the same after the swap, which makes the routine its own inverse.
    std::uint32_t sum = 0;
    // For example, "abcd" sums to 97+98+99+100 = 394, and a negative byte lowers the sum, wrapping
    // in unsigned arithmetic.
    for (std::uint32_t i = 0; i < length; ++i) sum += static_cast<std::uint32_t>(static_cast<signed char>(buffer[i]));
    // Buffers shorter than 4 bytes come back unchanged, although the sum is still computed.
    if (length < 4) return;
    const std::uint64_t n = length;
    std::uint64_t pivot = sum % length;
    // For "abcd" the pivot is 394 % 4 = 2. A pivot of 0 is replaced by half the length.
    if (pivot == 0) pivot = n / 2;
    // Each step swaps the two bytes at equal distances on either side of the pivot, going round
    // the end. For "abcd" with pivot 2, only i = 1 runs: positions 3 and 1 swap, giving "adcb".
    for (std::uint64_t i = 1; i < n / 2; ++i) std::swap(buffer[(pivot + i) % n], buffer[(pivot + n - i) % n]);
}

}  // namespace veskit
