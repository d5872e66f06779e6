/*
 * Turns a notification's user information into a QZDeviceCommand and acts on it. A token is stored
 * before anything else, the refresh commands (policy, resource, application) run only while a
 * client password is stored, and the device update is checked last whether or not a password is
 * stored. Erase and disable go through resetDeviceInfo, which asks the command which action
 * applies to this device's identifier. The erase is handed to the shared QZLogout with the
 * push-command preset. The disable clears the app-group launch flag, sets the app status back to
 * Login and shows an alert.
 */
#include "utility/notificationManager/QZHandleNotification.h"

#include "common/QZAppStatus.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogout.h"
#include "utility/mqtt/QZDeviceCommand.h"
#include "utility/mqtt/QZPushCommandSupport.h"
#include "utility/uuid/QZGlobalValue.h"

std::shared_ptr<QZHandleNotification> QZHandleNotification::sharedInstance() {
    return foundation::SharedInstances::getShared<QZHandleNotification>();
}

void QZHandleNotification::handleNotification(const std::optional<std::string>&, const foundation::Value& userInfo) {
    auto command = QZDeviceCommand::parse(userInfo, QZDeviceCommand::Form::NotificationUserInfo);
    if (!command) return;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The token is kept even when the notification carries no commands, so a token-only
    // notification still updates the erase token.
    if (command->hasToken()) store.setDeviceEraseToken(command->token());
    if (!command->hasCommands()) return;

    auto& services = QZPushCommandServices::shared();
    if (store.clientPassword()) {
        // Without an applicationIsInstalled service every package counts as not installed, so no
        // refresh request goes out.
        const auto installed = [&services](const std::string& name) {
            return services.applicationIsInstalled && services.applicationIsInstalled(name);
        };
        const auto& policyUpdate = command->command("policyUpdate");
        if (qzpush::nonEmptyArray(policyUpdate)) {
            // Each service is an optional callable: an unset one is skipped, and an empty filtered
            // list sends nothing.
            auto names = qzpush::installedUserPackages(qzpush::packageNames(policyUpdate), installed);
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
        if (qzpush::nonEmptyArray(command->command("resourceUpdate")) && services.requestSkinResource)
            services.requestSkinResource();
        const auto& appUpdate = command->command("appUpdate");
        if (qzpush::nonEmptyArray(appUpdate)) {
            auto names = qzpush::installedUserPackages(qzpush::packageNames(appUpdate), installed);
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
    }
    if (qzpush::nonEmptyArray(command->command("deviceUpdate"))) resetDeviceInfo(*command);
}

void QZHandleNotification::resetDeviceInfo(const QZDeviceCommand& command) {
    // Only the action the command reports for this device's identifier is carried out.
    switch (command.deviceAction(QZGlobalValue::uuid())) {
        case QZDeviceCommand::DeviceAction::Erase:
            // An erase order that eraseOrderIsNew turns down is dropped without a reply.
            if (command.eraseOrderIsNew()) eraseDevice();
            return;
        case QZDeviceCommand::DeviceAction::Disable:
            disableDevice();
            return;
        case QZDeviceCommand::DeviceAction::None:
            return;
    }
}

void QZHandleNotification::eraseDevice() {
    QZLogout::sharedInstance()->eraseDevice(std::nullopt, QZEraseOptions::pushCommand());
}

void QZHandleNotification::disableDevice() {
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    QZAppStatusStore::set(QZAppStatus::Login);
    qzpush::showDeviceStateAlert();
}

void QZHandleNotification::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode) {
    QZLogout::sharedInstance()->requestOfEraseOrDisableDeviceResponse(callbackCode, QZEraseOptions::pushCommand());
}
