// The program entry: the stand-in device (its trust store from
// LUMENHALL_SYSTEM_CA when set), the application's classes, and the
// application with AppDelegate as its delegate, driven by the console.

#include <cstdlib>
#include <iostream>

#include "AppDelegate.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "console/Console.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ClassRegistry.h"
#include "shell/QZPlaceholderScreens.h"

int main() {
    if (const char* ca = std::getenv("LUMENHALL_SYSTEM_CA"); ca && *ca) net::HttpClient::shared().setSystemCaFile(ca);
    ioc::registerClasses();
    shell::registerPlaceholderScreens();
    ui::ClassRegistry::shared().registerClass<AppDelegate>("AppDelegate", "Responder");
    console::Console console(std::cin, std::cout);
    return console.run("AppDelegate");
}
