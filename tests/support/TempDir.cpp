/*
 * Makes a uniquely named folder with mkdtemp and removes it, contents included, on destruction;
 * when creation fails, path_ stays empty and nothing is removed.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <system_error>

namespace test {

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace test
