#pragma once

// Marks what libveskit.so exports; everything else stays inside the library.
#if defined(VESKIT_BUILDING)
#define VESKIT_EXPORT __attribute__((visibility("default")))
#else
#define VESKIT_EXPORT
#endif
