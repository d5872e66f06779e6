// Command documents of the server's push channels. The first byte picks the
// channel, the rest is the document's JSON:
//   0   an MQTT message (the client's steps: UTF-8, a JSON object, the handler)
//   1   a notification's user information for the JSON push-command handler
//   2   a VoIP push payload delivered to the application delegate
//   3   the document reader alone, in both forms
// A signed-in user with an application table is in place; requests go to a
// closed port on loopback, and nothing may be written outside the device folder.
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "fuzz/FuzzSupport.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/system/PushRegistry.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/mqtt/QZDeviceCommand.h"
#include "utility/mqtt/QZMQTTClient.h"
#include "utility/mqtt/QZPushCommandSupport.h"
#include "utility/notificationManager/QZHandleNotification.h"

namespace {

using foundation::Value;

// A closed port on loopback: requests fail at once.
constexpr const char* kServer = "https://127.0.0.1:9";

std::shared_ptr<AppDelegate> delegate;
std::shared_ptr<sys::PushRegistry> registry;

// The state a push finds on a device in use; an erase may have cleared it.
void signIn() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Each write reaches the disk: only what a push changed is written again.
    if (store.clientUserId() != "u1") store.setClientUserId("u1");
    if (store.clientUserName() != "alice") store.setClientUserName("alice");
    if (store.clientPassword() != "secret") store.setClientPassword("secret");
    if (store.loginCompanyCode() != "acme") store.setLoginCompanyCode("acme");
    if (QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField) != Value(kServer))
        QZLocalPersistenceUtil::setObject(Value(kServer), QZSettingsKey::IPTextField);
    auto db = Rowbase::shareDatabase();
    auto table = store.clientUserFileName();
    if (!db || !table || db->vt_isExistTable(*table)) return;
    QZModelAppCommonInfo::tableCreate();
    for (const char* name : {"com.demo.mail", "com.demo.docs"}) {
        QZModelAppCommonInfo row;
        row.pkgName = name;
        row.appName = std::string("App ") + name;
        (void)db->vt_insertTable(*table, row);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::setUpDevice(true);
    for (const char* app : {"com.demo.mail", "com.demo.docs"})
        std::filesystem::create_directories(foundation::sandbox::applications() / app);
    // Other subsystems' services only count here.
    auto& services = QZPushCommandServices::shared();
    services.requestTheChangeOfAppInServer = [](const std::vector<std::string>&) {};
    services.requestSkinResource = [] {};
    delegate = std::make_shared<AppDelegate>();
    registry = sys::PushRegistry::create();
    signIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& device = fuzz::setUpDevice(true);
    signIn();
    const int channel = data[0] & 3;
    const auto text = fuzz::text(data + 1, size - 1);
    auto document = Value::fromJson(text);
    switch (channel) {
        case 0:
            if (foundation::text::isValidUtf8(text) && document && document->isDictionary())
                QZMQTTClient::sharedInstance()->handleNotificationUserInfo(*document);
            break;
        case 1:
            if (document) QZHandleNotification::sharedInstance()->handleNotification(std::nullopt, *document);
            break;
        case 2:
            if (document) delegate->didReceiveIncomingPushWithPayload(*registry, *document, sys::kPushTypeVoIP, {});
            break;
        default:
            if (!document) break;
            for (auto form : {QZDeviceCommand::Form::MqttMessage, QZDeviceCommand::Form::NotificationUserInfo}) {
                auto command = QZDeviceCommand::parse(*document, form);
                if (!command) continue;
                for (const char* key : {"resourceUpdate", "policyUpdate", "appUpdate", "upn", "deviceUpdate"})
                    (void)qzpush::packageNames(command->command(key));
                (void)command->deviceAction("device-1");
                (void)command->deviceAction("");
                (void)command->eraseOrderIsNew();
                (void)command->eraseOrderIsNew(1);
                (void)command->eraseTimeStamp();
            }
            (void)qzpush::redactedForLog(*document);
    }
    fuzz::settle();
    fuzz::checkNothingOutside(device);
    return 0;
}
