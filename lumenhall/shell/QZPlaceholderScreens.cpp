/*
 * Registers six screen classes with the shared UI class registry, each under the name it is
 * checked by. Any name that already has a class is skipped, so the earlier registration stays.
 */
#include "shell/QZPlaceholderScreens.h"

#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "platform/ui/ClassRegistry.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"

namespace shell {

void registerPlaceholderScreens() {
    auto& registry = ui::ClassRegistry::shared();
    // Each screen is checked on its own, so one name already taken, such as a test's own class,
    // still lets the other five be registered.
    if (!registry.hasClass("QZLoginViewController2010")) QZLoginViewController2010::registerClass();
    if (!registry.hasClass("QZHomeViewController")) QZHomeViewController::registerClass();
    if (!registry.hasClass("QZAppCenterViewController2010")) QZAppCenterViewController2010::registerClass();
    if (!registry.hasClass("QZAppDetailController2010")) QZAppDetailController2010::registerClass();
    if (!registry.hasClass("QZAPPCenterVeyViewController")) QZAPPCenterVeyViewController::registerClass();
    if (!registry.hasClass("QZAppDetailVeyViewController")) QZAppDetailVeyViewController::registerClass();
}

}  // namespace shell
