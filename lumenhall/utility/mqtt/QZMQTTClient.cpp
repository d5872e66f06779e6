/*
 * Keeps one MQTT session to the push broker and turns each verified message into device actions.
 * connectToPushServer reads the broker address, security id and company code from local
 * persistence, prepares TLS, connects with a bounded wait and subscribes; the session then calls
 * newMessage, which checks the bytes and hands the document to handleNotificationUserInfo for the
 * token, app and VPN updates and finally the erase or disable, an erase being tracked in
 * pendingEraseTimestamp_ until its sequence finishes.
 */
#include "utility/mqtt/QZMQTTClient.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Text.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogout.h"
#include "utility/mqtt/QZDeviceCommand.h"
#include "utility/mqtt/QZPushCommandSupport.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace {

// Reads a bundled resource whole; a missing resource, an unreadable file and an empty file all
// give nothing, so callers treat them alike.
std::optional<foundation::Data> resourceBytes(const std::string& name, const std::string& type) {
    auto path = foundation::bundle::pathForResource(name, type);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    foundation::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::shared_ptr<QZMQTTClient> QZMQTTClient::sharedInstance() {
    return foundation::SharedInstances::getShared<QZMQTTClient>();
}

std::pair<std::string, int> QZMQTTClient::hostAndPort(const std::optional<std::string>& address) {
    if (!address) return {"", 0};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto colon = address->find(':', start);
        parts.push_back(address->substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 3) return {"", 0};
    std::string host = parts[1];
    // Every "//" in the host is removed, not only a leading one.
    for (auto at = host.find("//"); at != std::string::npos; at = host.find("//")) host.erase(at, 2);
    auto port = foundation::Value(parts[2]).intValue();
    // A port outside 0..65535 becomes 0 instead of being truncated by the cast.
    if (port < 0 || port > 65535) port = 0;
    return {host, static_cast<int>(port)};
}

void QZMQTTClient::connectToPushServer() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto [host, port] = hostAndPort(store.emqPushURL());
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    const std::string deviceTopic = "/" + store.securityId().value_or("");
#pragma GCC diagnostic pop

    net::MqttSessionOptions options;
    options.clientId = QZGlobalValue::uuid();
    options.keepAliveSeconds = kKeepAliveSeconds;
    // A persistent session lets the broker keep this client id's subscriptions and undelivered QoS
    // 1 and 2 messages across reconnects; protocol level 4 is MQTT 3.1.1.
    options.cleanSession = false;
    options.protocolLevel = 4;
    const std::string will = kWillMessage;
    // The will goes to the device topic at QoS 2, not retained; the broker publishes it only when
    // the connection ends without a disconnect.
    options.will = net::MqttWill{deviceTopic, foundation::Data(will.begin(), will.end()), 2, false};
    auto session = net::MqttSession::create(std::move(options));

    // The broker must present a chain to the bundled CA for the host asked for.
    net::MqttTls tls;
    if (auto ca = resourceBytes("cacert", "der"))
        tls.pinnedCaCertificates.push_back(std::move(*ca));
    else
        QZLOG("MQTT: the pinned CA certificate is missing; no broker will be trusted");
    tls.clientPkcs12 = resourceBytes("client", "p12");
    tls.pkcs12Passphrase = QZKeySettings::text(kPassphraseKey);
    std::string why;
    // A missing or rejected client certificate falls back to TLS with only the pinned CA; if that
    // is rejected too, the failure is only logged and the connect below still runs.
    if (!tls.clientPkcs12 || !session->setTls(tls, &why)) {
        QZLOG("MQTT: the client certificate is invalid");
        tls.clientPkcs12.reset();
        if (!session->setTls(tls, &why)) QZLOGF("MQTT: TLS not prepared: %s", why.c_str());
    }
    session->setDelegate(weak_from_this());

    session->connect(host, port, [](std::shared_ptr<foundation::Error> error) {
        if (error)
            QZLOGF("%s", error->localizedDescription().c_str());
        else
            QZLOG("MQTT: connected");
    });
    // A bounded wait: the connect handler logs the outcome; a subscription without a connection logs its failure.
    (void)session->waitForConnection(std::chrono::seconds(2));

    // Logs the granted QoS levels joined by commas, e.g. {2, 1} gives "2,1".
    auto logSubscription = [](std::shared_ptr<foundation::Error> error, std::vector<int> granted) {
        if (error) {
            QZLOGF("Subscription failed %s", error->localizedDescription().c_str());
            return;
        }
        std::string qos;
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        for (int q : granted) qos += (qos.empty() ? "" : ",") + std::to_string(q);
#pragma GCC diagnostic pop
        QZLOGF("Subscription sucessfull! Granted Qos: %s", qos.c_str());
    };
    // The device topic is "/" plus the security id, or just "/" when none is stored; the company
    // topic is added only for a non-empty company code.
    session->subscribe(deviceTopic, 2, logSubscription);
    auto company = store.loginCompanyCode();
    if (company && !company->empty()) session->subscribe("/" + *company, 2, logSubscription);

    // Stored last, so disconnectToMQTTServer acts on the newest session and does nothing before
    // the first connect.
    sessionMQTT_ = std::move(session);
}

void QZMQTTClient::disconnectToMQTTServer() {
    if (sessionMQTT_) sessionMQTT_->disconnect();
}

void QZMQTTClient::newMessage(net::MqttSession& session, const foundation::Data& data, const std::string&, int, bool,
                              int) {
    // Checks run in order: verified peer, valid UTF-8, JSON object; a rejected message is logged
    // by its size only, and topic, QoS and flags are not used.
    if (!session.isPeerVerified()) {
        QZLOGF("MQTT: message of %zu bytes dropped: connection not verified", data.size());
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!foundation::text::isValidUtf8(text)) {
        QZLOGF("MQTT: message of %zu bytes dropped: not UTF-8", data.size());
        return;
    }
    auto document = foundation::Value::fromJson(text);
    if (!document || !document->isDictionary()) {
        QZLOGF("MQTT: message of %zu bytes dropped: not a JSON object", data.size());
        return;
    }
    handleNotificationUserInfo(*document);
}

void QZMQTTClient::connectionClosed(net::MqttSession&, std::shared_ptr<foundation::Error> error) {
    if (error) QZLOGF("MQTT: %s", error->localizedDescription().c_str());
}

void QZMQTTClient::handleNotificationUserInfo(const foundation::Value& userInfo) {
    auto command = QZDeviceCommand::parse(userInfo, QZDeviceCommand::Form::MqttMessage);
    if (!command) return;
    QZLOGF("userInfo = %s", qzpush::redactedForLog(userInfo).c_str());
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The token is stored whenever the key is present, even when no commands follow; a null token
    // is passed as nothing.
    if (command->hasToken()) store.setDeviceEraseToken(command->token());
    if (!command->hasCommands()) return;
    const auto& resourceUpdate = command->command("resourceUpdate");
    const auto& policyUpdate = command->command("policyUpdate");
    const auto& appUpdate = command->command("appUpdate");
    const auto& upn = command->command("upn");
    auto& services = QZPushCommandServices::shared();

    // The upn, policy, resource and app commands need a stored client password; the device command
    // below does not.
    if (store.clientPassword()) {
        if (upn.isDictionary() && upn.count() > 0) {
            const auto* username = upn["username"].asString();
            const auto* password = upn["password"].asString();
            // The VPN account is set only with a non-empty user name and a text password; an empty
            // password is still accepted.
            if (username && !username->empty()) {
                if (password) {
                    foundation::Value account;
                    account.set(veskit::qzKeyVPNAccount, foundation::Value(*username));
                    account.set(veskit::qzKeyVPNPasscode, foundation::Value(*password));
                    if (!veskit::QZSandboxSDK::setVPNAccount(account))
                        QZLOG("MQTT: the VPN account could not be stored");
                } else {
                    QZLOG("MQTT: VPN account without password ignored");
                }
            }
        }
        const auto installed = [](const std::string& name) {
            return QZDatabaseOperation::sharedInstance().isAppIsInstalledBothInIOS11AndLowerWith(name);
        };
        if (qzpush::nonEmptyArray(policyUpdate)) {
            // Names are filtered through installedUserPackages with the installed check; the
            // result is logged comma-joined even when empty, and sent only when non-empty and the
            // service callback is set.
            auto names = qzpush::installedUserPackages(qzpush::packageNames(policyUpdate), installed);
            std::string joined;
            for (const auto& n : names) joined += (joined.empty() ? "" : ",") + n;
            QZLOGF("%s", joined.c_str());
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
        if (qzpush::nonEmptyArray(resourceUpdate) && services.requestSkinResource) services.requestSkinResource();
        if (qzpush::nonEmptyArray(appUpdate)) {
            auto names = qzpush::installedUserPackages(qzpush::packageNames(appUpdate), installed);
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
    }
    if (qzpush::nonEmptyArray(command->command("deviceUpdate"))) resetDeviceInfo(*command);
}

void QZMQTTClient::resetDeviceInfo(const QZDeviceCommand& command) {
    switch (command.deviceAction(QZGlobalValue::uuid())) {
        case QZDeviceCommand::DeviceAction::Erase:
            // The pending stamp is passed so that an order arriving again before the running
            // sequence stores its stamp is judged against that stamp too.
            if (command.eraseOrderIsNew(pendingEraseTimestamp_)) eraseDevice(command.eraseTimeStamp());
            return;
        case QZDeviceCommand::DeviceAction::Disable:
            disableDevice();
            return;
        case QZDeviceCommand::DeviceAction::None:
            return;
    }
}

void QZMQTTClient::eraseDevice(std::optional<std::int64_t> timestamp) {
    auto options = QZEraseOptions::mqttClient();
    // Until the stored stamp is written, the same order is not carried out again.
    pendingEraseTimestamp_ = timestamp;
    // Clears the pending stamp only while it is still this erase's, so a later erase begun
    // meanwhile keeps its own; the weak capture lets the client go away first.
    options.finished = [weak = weak_from_this(), timestamp] {
        if (auto self = weak.lock())
            if (self->pendingEraseTimestamp_ == timestamp) self->pendingEraseTimestamp_.reset();
    };
    QZLogout::sharedInstance()->eraseDevice(
        timestamp ? std::optional<std::string>(std::to_string(*timestamp)) : std::nullopt, options);
    // Runs as soon as eraseDevice returns; the preset's delayed wipe and time stamp still follow
    // on the main loop after the disconnect.
    disconnectToMQTTServer();
}

// Clears each user-table package's policy, sets application status to login, turns the portal
// launched flag off and copies the current user name and id to the last-login ones, then shows the
// device-state alert.
void QZMQTTClient::disableDevice() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (const auto& name : qzpush::userTablePackageNames()) veskit::QZSandboxSDK::clearPolicy(name);
    QZAppStatusStore::set(QZAppStatus::Login);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    store.setUserNameLogInLastTime(store.clientUserName());
    store.setUserIdLogInLastTime(store.clientUserId());
    qzpush::showDeviceStateAlert();
}

// Only the report fields of the MQTT preset apply here; none of its steps run.
void QZMQTTClient::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode) {
    QZLogout::sharedInstance()->requestOfEraseOrDisableDeviceResponse(callbackCode, QZEraseOptions::mqttClient());
}
