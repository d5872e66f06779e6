// The program entry: the stand-in device (its trust store from
// LUMENHALL_SYSTEM_CA when set), the portal's address (LUMENHALL_PORTAL_URL
// when set, else the build's), the directory service's address
// (LUMENHALL_DIRECTORY_URL when set, else the build's), the password-retrieval
// page (LUMENHALL_RETRIEVE_URL when set, else the build's), the app-download page
// (LUMENHALL_DOWNLOAD_URL when set, else the build's), the device's cache of text sizes, the
// application's classes, and the application with AppDelegate as its delegate, driven by the
// console.
//
//   lumenhall [--system <version>]     the device's system version (default 12.0)

#include <cstdlib>
#include <iostream>
#include <string>

#include "AppDelegate.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "console/Console.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextMeasure.h"
#include "shell/QZPlaceholderScreens.h"
#include "utility/projectInfo/QZProjectInfo.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--system" && i + 1 < argc) {
            if (const auto why = console::Console::setSystemVersion(argv[++i]); !why.empty()) {
                std::cerr << why << "\n";
                return 2;
            }
        } else {
            std::cerr << "usage: lumenhall [--system <version>]\n";
            return 2;
        }
    }
    if (const char* ca = std::getenv("LUMENHALL_SYSTEM_CA"); ca && *ca) net::HttpClient::shared().setSystemCaFile(ca);
    if (const char* portal = std::getenv("LUMENHALL_PORTAL_URL"); portal && *portal)
        QZProjectInfo::sharedInstance().setDefaultAppServerURL(std::string(portal));
    if (const char* directory = std::getenv("LUMENHALL_DIRECTORY_URL"); directory && *directory)
        QZProjectInfo::sharedInstance().setServerURL(std::string(directory));
    if (const char* retrieve = std::getenv("LUMENHALL_RETRIEVE_URL"); retrieve && *retrieve)
        QZProjectInfo::sharedInstance().setRetrieveURL(std::string(retrieve));
    if (const char* download = std::getenv("LUMENHALL_DOWNLOAD_URL"); download && *download)
        QZProjectInfo::sharedInstance().setDownloadURL(std::string(download));
    // Text sizes measured on this device before: a launch that shows the same texts loads no fonts.
    ui::TextMeasure::keepCacheIn(ui::TextMeasure::deviceCacheFile());
    ioc::registerClasses();
    shell::registerPlaceholderScreens();
    ui::ClassRegistry::shared().registerClass<AppDelegate>("AppDelegate", "Responder");
    console::Console console(std::cin, std::cout);
    console.setReadsAheadOfLaunch(!foundation::files::standardInputIsTerminal());  // a person typing sees the launch at once
    const int status = console.run("AppDelegate");
    // Work still running on the background queues (an upload, a database
    // write) reads the program's static tables: let it end before they are
    // destroyed on the way out, but never wait without bound.
    if (!dispatch::waitForBackgroundWork()) std::cerr << "background work still running at the end\n";
    ui::TextMeasure::saveCache();
    return status;
}
