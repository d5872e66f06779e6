#pragma once

// Constants of the alternative screen set.

namespace qzvey {

// The one company the alternative screens serve; its login screen stores it
// at every load and checks it with the directory service.
inline constexpr const char* kCompanyCode = "Kuvo";

}  // namespace qzvey
