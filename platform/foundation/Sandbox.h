#pragma once

// The sandbox: one root folder plays the device's storage.
//
//   <root>/Documents, Library/Preferences, Library/Caches, tmp   the application's data
//   <root>/AppGroups/<group>                                      shared app-group containers
//   <root>/Keychain                                               keychain items (kept on reinstall)
//   <root>/Applications                                           installed applications
//   <root>/Device                                                 the device's own file system ("/")
//
// The root comes from LUMENHALL_HOME, else "$XDG_DATA_HOME/lumenhall", else
// "~/.local/share/lumenhall". Tests set a fresh root per case.

#include <cstdint>
#include <filesystem>
#include <string>

namespace foundation::sandbox {

namespace fs = std::filesystem;

fs::path root();
// Replaces the root (tests; a program may call it before anything else runs).
void setRoot(const fs::path& root);
// Counts the replacements of the root: what was made under the root of one
// count is under the current root while the count is the same.
std::uint64_t rootChanges();

// Each accessor creates its folder (0700) when missing.
fs::path documents();
fs::path preferences();
fs::path caches();
fs::path tmp();
fs::path keychain();
fs::path applications();
// The device's file system as the device sees it from "/" (what system probes look at).
fs::path device();
// The shared container of an app group; empty path for an empty or unsafe identifier.
fs::path appGroupContainer(const std::string& groupIdentifier);

// Removes the application's own data (Documents, Library, tmp) but keeps the
// keychain, the app groups and the installed applications: what a reinstall does.
void wipeApplicationData();

}  // namespace foundation::sandbox
