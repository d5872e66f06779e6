// The program entry: the stand-in device (its trust store from
// LUMENHALL_SYSTEM_CA when set), the portal's address (LUMENHALL_PORTAL_URL
// when set, else the build's), the directory service's address
// (LUMENHALL_DIRECTORY_URL when set, else the build's), the password-retrieval
// page (LUMENHALL_RETRIEVE_URL when set, else the build's), the application's classes, and the
// application with AppDelegate as its delegate, driven by the console.

#include <cstdlib>
#include <iostream>

#include "AppDelegate.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "console/Console.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ClassRegistry.h"
#include "shell/QZPlaceholderScreens.h"
#include "utility/projectInfo/QZProjectInfo.h"

int main() {
    if (const char* ca = std::getenv("LUMENHALL_SYSTEM_CA"); ca && *ca) net::HttpClient::shared().setSystemCaFile(ca);
    if (const char* portal = std::getenv("LUMENHALL_PORTAL_URL"); portal && *portal)
        QZProjectInfo::sharedInstance().setDefaultAppServerURL(std::string(portal));
    if (const char* directory = std::getenv("LUMENHALL_DIRECTORY_URL"); directory && *directory)
        QZProjectInfo::sharedInstance().setServerURL(std::string(directory));
    if (const char* retrieve = std::getenv("LUMENHALL_RETRIEVE_URL"); retrieve && *retrieve)
        QZProjectInfo::sharedInstance().setRetrieveURL(std::string(retrieve));
    ioc::registerClasses();
    shell::registerPlaceholderScreens();
    ui::ClassRegistry::shared().registerClass<AppDelegate>("AppDelegate", "Responder");
    console::Console console(std::cin, std::cout);
    return console.run("AppDelegate");
}
