// The program entry: sets up the device sandbox and the bundle, then runs the
// application's main loop.

#include <cstdio>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"

int main(int argc, char** argv) {
    std::printf("Lumenhall\n");
    std::printf("  sandbox: %s\n", foundation::sandbox::root().string().c_str());
    std::printf("  bundle:  %s (%s)\n", foundation::bundle::mainBundlePath().string().c_str(),
                foundation::bundle::bundleIdentifier().c_str());
    return 0;
}
