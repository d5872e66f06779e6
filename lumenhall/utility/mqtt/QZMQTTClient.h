#pragma once

// QZMQTTClient: receives the server's command documents over MQTT 3.1.1 with
// TLS and a client certificate, on the device's topic ("/" and the device
// identifier) and the company's topic ("/" and the company code), and carries
// them out: policy and application refreshes, a skin refresh, the VPN
// account, and the erase or disable of this device.
//
// The broker is verified against the bundled CA ("cacert.der"): chain and
// host name. The client certificate comes from the bundle's "client.p12",
// opened with the passphrase of the key settings. Erase and disable act only
// on entries for this device's identifier; a message is acted on only when
// it came over a connection whose broker passed that verification.
//
// Nothing starts the client by itself: sharedInstance() then
// connectToPushServer(). It does not reconnect.
//
// Threads: main thread. The session delivers its messages and handlers on
// the main run loop; the delayed part of an erase runs there too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/net/MqttSession.h"

class QZDeviceCommand;

class QZMQTTClient : public net::MqttSessionDelegate,
                     public std::enable_shared_from_this<QZMQTTClient> {
public:
    static constexpr int kKeepAliveSeconds = 1600;
    static constexpr const char* kWillMessage = "Client off-line";
    // The key of the client certificate's passphrase in the key settings.
    static constexpr const char* kPassphraseKey = "MQTTClientCertificatePassphrase";

    static std::shared_ptr<QZMQTTClient> sharedInstance();

    // Builds a new session from the stored push server address, connects it
    // (waiting at most 2 seconds of real time for the broker's answer) and
    // subscribes to the two topics at QoS 2. Outcomes are only logged. A new
    // call replaces the session.
    void connectToPushServer();
    // Closes the session (a clean disconnect: the broker drops the will).
    void disconnectToMQTTServer();
    std::shared_ptr<net::MqttSession> sessionMQTT() const { return sessionMQTT_; }

    // Carries out one command document (read by QZDeviceCommand, MQTT form;
    // a document that is not a dictionary is logged and ignored).
    void handleNotificationUserInfo(const foundation::Value& userInfo);
    // Erase or disable of this device from the command's "deviceUpdate" list.
    // The erase runs only for an order newer than the stored erase time stamp
    // (and than an erase still completing); it is QZLogout's sequence with
    // the MQTT preset (QZEraseOptions::mqttClient), after which the client
    // disconnects.
    void resetDeviceInfo(const QZDeviceCommand& command);
    // Reports an erase or disable to the server (QZLogout's report with the
    // MQTT preset); the reply is not used.
    void requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode);

    // Host and port of a push server address "scheme://host:port": the
    // second ":" part without "//", and the integer value of the third;
    // empty and 0 when the address has fewer than three parts.
    static std::pair<std::string, int> hostAndPort(const std::optional<std::string>& address);

    // net::MqttSessionDelegate
    void newMessage(net::MqttSession& session, const foundation::Data& data, const std::string& topic, int qos,
                    bool retained, int messageId) override;
    void connectionClosed(net::MqttSession& session, std::shared_ptr<foundation::Error> error) override;

private:
    void eraseDevice(std::optional<std::int64_t> timestamp);
    void disableDevice();

    std::shared_ptr<net::MqttSession> sessionMQTT_;
    // The time stamp of an erase whose stored stamp is still to be written
    // (it is written half a second after the report).
    std::optional<std::int64_t> pendingEraseTimestamp_;
};
