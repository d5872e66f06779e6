#pragma once

// Declarations of the foundation's classes, for headers that only name them
// (by reference or smart pointer); the .cpp includes the full header.

namespace foundation {
class Error;
class Value;
struct Notification;
}  // namespace foundation
