#pragma once

// Whether the device looks jailbroken, for the "isRoot" field of the login and
// device sign-in bodies. Class operations only; no stored state. Callers keep
// the answer as "YES"/"NO" in the settings store's in-memory isJailBreak and
// probe only while that is empty.
//
// What is probed (the environment variable, the marker files, the URL scheme
// and the applications folder of the second probe) is configuration: the
// files are absolute device paths looked up below a settable root, and the
// applications folder is relative to a settable working folder. Both default
// to the device's file system in the sandbox (foundation::sandbox::device()),
// never the host's "/" or the host process's current folder: an application
// on the device starts in "/". A shared-instance reset restores the defaults.
//
// Every test writes one log line with its answer. Safe from any thread.

#include <filesystem>
#include <string>
#include <vector>

class CheckoutJailBreak {
public:
    struct Configuration {
        // Its mere presence (any value, the empty one included) counts.
        std::string environmentVariable = "DYLD_INSERT_LIBRARIES";
        // Tested in this order below `root`.
        std::vector<std::string> files = {
            "/Applications/Cydia.app",
            "/Library/MobileSubstrate/MobileSubstrate.dylib",
            "/bin/bash",
            "/usr/sbin/sshd",
            "/etc/apt",
        };
        // Empty: the sandbox's device folder.
        std::filesystem::path root;
        // Asked of the application object: can it open this URL?
        std::string scheme = "cydia://";
        // The second probe's folder, relative to `workingDirectory`.
        std::string applicationsDirectory = "User/Applications/";
        // Empty: the sandbox's device folder (the device's "/").
        std::filesystem::path workingDirectory;
    };

    static Configuration configuration();
    static void setConfiguration(Configuration configuration);

    // YES when isJailBreak, isJailBreakDylib or isJailBreakOpenUrl answers
    // YES, asked in that order; stops at the first YES.
    static bool jailbroken();
    // The environment variable is set (its value is logged).
    static bool isJailBreak();
    // One of the marker files exists (stops at the first).
    static bool isJailBreakDylib();
    // The application object can open the scheme.
    static bool isJailBreakOpenUrl();

    // Where a configured device path lies on this machine: `path` below `root`.
    static std::filesystem::path resolve(const Configuration& configuration, const std::string& path);
    // The second probe's folder: the applications folder below the working folder.
    static std::filesystem::path applicationsFolder(const Configuration& configuration);
    // Whether the environment variable is set; logs its value when `logValue`.
    static bool environmentIsSet(const Configuration& configuration, bool logValue);
    // Logs "The device is jail broken!" or "The device is NOT jail broken!" and
    // answers `broken`.
    static bool report(bool broken);
};
