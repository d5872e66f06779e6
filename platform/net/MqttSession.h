#pragma once

// net::MqttSession: an MQTT 3.1.1 client session over TLS (libmosquitto).
// The session verifies the broker: its certificate chain must lead to one of
// the pinned CA certificates, and the certificate must name the host that
// was connected to. There is no switch to turn that off. A client certificate
// and key come from a PKCS #12 bundle held in memory (nothing is written to
// disk).
//
// Threads: each connection runs on a network thread of its own. Members are
// safe from any thread. Every callback (connect handler, subscription
// handlers, delegate) runs on the main run loop, posted, and only while the
// session is alive. The session never reconnects by itself.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace net {

inline constexpr const char* kMqttErrorDomain = "MQTTSessionErrorDomain";

struct MqttWill {
    std::string topic;
    foundation::Data payload;
    int qos = 0;
    bool retain = false;
};

struct MqttSessionOptions {
    std::string clientId;
    std::optional<std::string> userName;
    std::optional<std::string> password;
    int keepAliveSeconds = 60;
    bool cleanSession = true;
    std::optional<MqttWill> will;
    int protocolLevel = 4;  // 4: MQTT 3.1.1; 3: MQTT 3.1
};

struct MqttTls {
    // DER or PEM certificates that the broker's chain must lead to. Empty: no
    // broker can be trusted and every connection fails.
    std::vector<foundation::Data> pinnedCaCertificates;
    // A PKCS #12 bundle with the client certificate and key (optional).
    std::optional<foundation::Data> clientPkcs12;
    std::string pkcs12Passphrase;
};

class MqttSession;

class MqttSessionDelegate {
public:
    virtual ~MqttSessionDelegate() = default;
    virtual void newMessage(MqttSession& session, const foundation::Data& data, const std::string& topic, int qos,
                            bool retained, int messageId) {}
    // The connection ended: error nullptr after a disconnect that we asked for.
    virtual void connectionClosed(MqttSession& session, std::shared_ptr<foundation::Error> error) {}
};

class MqttSession : public std::enable_shared_from_this<MqttSession> {
public:
    using ErrorPtr = std::shared_ptr<foundation::Error>;
    using ConnectHandler = std::function<void(ErrorPtr)>;
    using SubscribeHandler = std::function<void(ErrorPtr, std::vector<int> grantedQos)>;

    static std::shared_ptr<MqttSession> create(MqttSessionOptions options);
    ~MqttSession();
    MqttSession(const MqttSession&) = delete;
    MqttSession& operator=(const MqttSession&) = delete;

    void setDelegate(std::weak_ptr<MqttSessionDelegate> delegate);
    const MqttSessionOptions& options() const { return options_; }

    // Prepares TLS: reads the pinned certificates and the PKCS #12 bundle.
    // False (with the reason in `error`) when a certificate or the bundle
    // cannot be read; the session then keeps its previous TLS settings.
    [[nodiscard]] bool setTls(const MqttTls& tls, std::string* error = nullptr);
    // Same, with the client identity left out (used when the bundle is unusable).
    [[nodiscard]] bool setPinnedCertificates(const std::vector<foundation::Data>& certificates,
                                             std::string* error = nullptr);

    // Connects to host:port on the network thread. The handler hears the
    // outcome once (nullptr: the broker accepted the session). A session that
    // is connected or connecting is closed first. Without TLS prepared the
    // connection fails.
    void connect(const std::string& host, int port, ConnectHandler handler = {});
    // Waits (real time, at most `timeout`) until the connection attempt has
    // an outcome. True when connected. Does not run the main loop.
    [[nodiscard]] bool waitForConnection(std::chrono::milliseconds timeout);
    bool isConnected() const;
    // True when the broker's certificate passed verification on the current
    // connection (chain to a pinned CA, host name matched).
    bool isPeerVerified() const;

    // Subscribes; the handler hears the granted QoS, or an error (not
    // connected, refused by the broker (granted 128), connection lost).
    void subscribe(const std::string& topic, int qos, SubscribeHandler handler = {});
    // Publishes; false when not connected or refused by the library.
    [[nodiscard]] bool publish(const std::string& topic, const foundation::Data& payload, int qos, bool retain = false);
    // Sends DISCONNECT and ends the connection (the broker drops the will).
    void disconnect();
    // Ends the connection without DISCONNECT, as a lost network would: the
    // broker then publishes the will.
    void dropConnection();

    explicit MqttSession(MqttSessionOptions options);

private:
    struct Native;
    friend struct MqttCallbacks;

    void run(std::string host, int port, std::uint64_t generation);
    void stopThread();
    void finishConnect(std::uint64_t generation, ErrorPtr error);
    void onConnect(int rc);
    void onDisconnect(int rc);
    void onSubscribe(int mid, std::vector<int> granted);
    void onMessage(std::string topic, foundation::Data data, int qos, bool retained, int mid);
    void postToDelegate(std::function<void(MqttSessionDelegate&, MqttSession&)> call);

    const MqttSessionOptions options_;
    std::unique_ptr<Native> native_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable outcome_;
    std::weak_ptr<MqttSessionDelegate> delegate_;  // guarded by mutex_
    std::uint64_t generation_ = 0;                 // guarded by mutex_
    bool stop_ = false;                            // guarded by mutex_
    bool connecting_ = false;                      // guarded by mutex_
    bool connected_ = false;                       // guarded by mutex_
    bool peerVerified_ = false;                    // guarded by mutex_
    bool userDisconnect_ = false;                  // guarded by mutex_
    ConnectHandler connectHandler_;                // guarded by mutex_
    std::vector<std::pair<int, SubscribeHandler>> pendingSubscriptions_;  // guarded by mutex_
};

}  // namespace net
