// The framework's load hook: runs once when the library is loaded, before the
// application's entry point. Nothing refers to this file, so a program that
// links the framework's objects statically (the tests) leaves it out.

#include "veskit/QZSandboxSDK.h"

namespace {

__attribute__((constructor)) void loadVeskit() { veskit::QZSandboxSDK::load(); }

}  // namespace
