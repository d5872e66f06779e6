#pragma once

// What the fuzz targets share: a device folder of their own under the system's
// temporary folder (never the real home), and the check that an input wrote
// nothing beside it.
//
//   <temp>/lumenhall-fuzz-XXXXXX/device    the sandbox root (LUMENHALL_HOME)
//   <temp>/lumenhall-fuzz-XXXXXX/home      HOME and XDG_DATA_HOME; stays empty
//
// The folder is removed when the process ends normally.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

struct Device {
    std::filesystem::path base;    // the folder that holds the two below and nothing else
    std::filesystem::path root;    // the sandbox root
    std::filesystem::path home;
};

// Makes the folders once, points the environment and the sandbox at them and
// installs a manual clock (timers run only when the target moves it). With
// `bundle`, the main bundle is the application's resources in the source tree.
const Device& setUpDevice(bool bundle);

// Aborts (a finding) when anything but "device" and "home" lies in the base
// folder or the home folder is not empty.
void checkNothingOutside(const Device& device);

// Runs posted main-loop work and waits for background work.
void settle();

// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
