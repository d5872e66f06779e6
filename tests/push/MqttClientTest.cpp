// The MQTT push client against a real mosquitto broker with TLS and required
// client certificates: connection, both topics, commands from another
// client, the will, refused brokers and clients, and hostile messages.

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/MqttSession.h"
#include "tests/push/MqttTestBroker.h"
#include "tests/push/PushFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "utility/mqtt/QZMQTTClient.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace push_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct PeerMessages : net::MqttSessionDelegate {
    std::vector<std::pair<std::string, std::string>> received;  // topic, payload
    void newMessage(net::MqttSession&, const foundation::Data& data, const std::string& topic, int, bool, int) override {
        received.emplace_back(topic, std::string(data.begin(), data.end()));
    }
};

foundation::Data bytes(const std::string& text) { return foundation::Data(text.begin(), text.end()); }

class MqttClientTest : public PushFixture {
protected:
    void SetUp() override {
        PushFixture::SetUp();
        ASSERT_TRUE(testCertificates().ok) << "test certificates could not be made with openssl";
        useBundle(testCertificates().clientP12);
    }
    void TearDown() override {
        peers_.clear();
        PushFixture::TearDown();
    }

    // The application's resources plus the pinned CA and the given client bundle (none: left out).
    void useBundle(const std::optional<fs::path>& clientP12) {
        bundle_ = std::make_unique<test::TempDir>("lumenhall-mqtt-bundle");
        const fs::path source = fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources";
        fs::copy(source, bundle_->path(), fs::copy_options::recursive);
        fs::copy_file(testCertificates().caDer, bundle_->path() / "cacert.der");
        if (clientP12) fs::copy_file(*clientP12, bundle_->path() / "client.p12");
        foundation::bundle::setMainBundlePath(bundle_->path());
    }

    void pointAt(const MqttTestBroker& broker, const std::string& host = "127.0.0.1") {
        ASSERT_TRUE(broker.running()) << broker.log();
        store().setEmqPushURL("ssl://" + host + ":" + std::to_string(broker.port()));
    }

    // Another client of the broker, with its own certificate session.
    std::shared_ptr<net::MqttSession> peer(const MqttTestBroker& broker, const std::string& id) {
        net::MqttSessionOptions options;
        options.clientId = id;
        auto session = net::MqttSession::create(options);
        net::MqttTls tls;
        tls.pinnedCaCertificates = {fileBytes(testCertificates().caDer)};
        tls.clientPkcs12 = fileBytes(testCertificates().clientP12);
        tls.pkcs12Passphrase = QZKeySettings::text(QZMQTTClient::kPassphraseKey);
        EXPECT_TRUE(session->setTls(tls));
        session->setDelegate(peerMessages_);
        session->connect("127.0.0.1", broker.port());
        EXPECT_TRUE(session->waitForConnection(10s)) << broker.log();
        peers_.push_back(session);
        return session;
    }

    std::shared_ptr<net::MqttSession> connectClient() {
        auto client = QZMQTTClient::sharedInstance();
        client->connectToPushServer();
        auto session = client->sessionMQTT();
        EXPECT_TRUE(session);
        return session;
    }

// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    std::string deviceTopic() { return "/" + QZGlobalValue::uuid(); }
#pragma GCC diagnostic pop

    std::unique_ptr<test::TempDir> bundle_;
    std::shared_ptr<PeerMessages> peerMessages_ = std::make_shared<PeerMessages>();
    std::vector<std::shared_ptr<net::MqttSession>> peers_;
};

TEST_F(MqttClientTest, HostAndPortFromThePushAddress) {
    const struct {
        std::optional<std::string> address;
        std::string host;
        int port;
    } cases[] = {
        {"ssl://push.example.com:8883", "push.example.com", 8883},
        {"tcp://10.1.2.3:1883/extra", "10.1.2.3", 1883},
        {"push.example.com:8883", "", 0},
        {"ssl://host:notaport", "host", 0},
        {std::nullopt, "", 0},
    };
    for (const auto& c : cases) {
        auto [host, port] = QZMQTTClient::hostAndPort(c.address);
        EXPECT_EQ(host, c.host) << c.address.value_or("(none)");
        EXPECT_EQ(port, c.port) << c.address.value_or("(none)");
    }
}

// Both subscriptions work: a policy command on the device topic and a skin
// command on the company topic, each published by another client, are acted on.
TEST_F(MqttClientTest, ConnectsVerifiedAndActsOnCommandsOfBothTopics) {
    MqttTestBroker broker;
    pointAt(broker);
    signIn({"com.example.mail", "com.example.notes"});
    install("com.example.mail");

    auto session = connectClient();
    ASSERT_TRUE(session->isConnected()) << broker.log();
    EXPECT_TRUE(session->isPeerVerified());

    // Retained, so that the commands reach the client whether or not its
    // subscriptions were answered yet.
    auto other = peer(broker, "server-side");
    ASSERT_TRUE(other->publish(deviceTopic(),
                               bytes(R"({"commands":{"policyUpdate":["com.example.mail","com.example.notes"]}})"), 1,
                               true));
    ASSERT_TRUE(other->publish("/acme", bytes(R"({"commands":{"resourceUpdate":[1]}})"), 1, true));

    ASSERT_TRUE(pollUntil([&] { return rec_->changeRequests.size() == 1 && rec_->skinRequests == 1; }, 10s))
        << broker.log();
    EXPECT_EQ(rec_->changeRequests[0], std::vector<std::string>{"com.example.mail"});
}

TEST_F(MqttClientTest, WillIsPublishedOnUncleanDisconnect) {
    MqttTestBroker broker;
    pointAt(broker);
    signIn({});
    auto watcher = peer(broker, "watcher");
    bool subscribed = false;
    watcher->subscribe(deviceTopic(), 2, [&](auto error, auto) { subscribed = !error; });
    ASSERT_TRUE(pollUntil([&] { return subscribed; }, 10s));

    auto session = connectClient();
    ASSERT_TRUE(session->isConnected()) << broker.log();
    session->dropConnection();
    ASSERT_TRUE(pollUntil([&] { return !peerMessages_->received.empty(); }, 10s)) << broker.log();
    EXPECT_EQ(peerMessages_->received.front(), std::make_pair(deviceTopic(), std::string("Client off-line")));
}

TEST_F(MqttClientTest, BrokerThatFailsVerificationIsRefused) {
    const struct {
        MqttTestBroker::ServerCertificate certificate;
        const char* why;
    } cases[] = {
        {MqttTestBroker::ServerCertificate::OtherCa, "chain to another CA"},
        {MqttTestBroker::ServerCertificate::WrongHost, "certificate for another host"},
    };
    for (const auto& c : cases) {
        MqttTestBroker broker(c.certificate);
        pointAt(broker);
        signIn({});
        auto session = connectClient();
        EXPECT_FALSE(session->isConnected()) << c.why;
        EXPECT_FALSE(session->isPeerVerified()) << c.why;
        QZMQTTClient::sharedInstance()->disconnectToMQTTServer();
    }
}

TEST_F(MqttClientTest, BrokerRefusesClientWithoutUsableCertificate) {
    const struct {
        std::optional<fs::path> bundle;
        const char* why;
    } cases[] = {
        {std::nullopt, "no client bundle"},
        {testCertificates().clientP12WrongPass, "bundle under another passphrase"},
    };
    for (const auto& c : cases) {
        useBundle(c.bundle);
        MqttTestBroker broker;
        pointAt(broker);
        signIn({});
        auto session = connectClient();
        // The handshake may end at once or when the broker closes the connection.
        pollUntil([&] { return !session->isConnected(); }, 5s);
        EXPECT_FALSE(session->isConnected()) << c.why;
    }
}

// An erase order published over the broker runs the one erase sequence
// (QZLogout, the MQTT preset): the steps in order, the current user's tables
// dropped (as the sqlite3 tool sees them) and its applications under no-trace;
// then the client leaves the broker. Half a second later the settings are wiped
// and the order's time stamp stored.
TEST_F(MqttClientTest, EraseOrderRunsTheOneSequenceThenDisconnects) {
    test::LogCapture log(root() / "logs");
    MqttTestBroker broker;
    pointAt(broker);
    signIn({"com.example.mail", "com.example.notes"});
    auto session = connectClient();
    ASSERT_TRUE(session->isConnected()) << broker.log();

    const std::vector<std::string> userTables = {*store().clientUserFileName(), *store().userAppListName(),
                                                  *store().userClickedAppListName()};
    auto other = peer(broker, "server-side");
    const std::string order = R"({"token":"erase-tok","timestamp":"1700000000123","commands":{"deviceUpdate":[{")" +
                              QZGlobalValue::uuid() + R"(":"deviceErase"}]}})";
    ASSERT_TRUE(other->publish(deviceTopic(), bytes(order), 1, true));
    ASSERT_TRUE(pollUntil([&] { return !session->isConnected(); }, 10s)) << broker.log();

    const auto file = (foundation::sandbox::documents() / "zid.sqlite").string();
    auto [status, tables] = test::runCommand("sqlite3 '" + file + "' \"select name from sqlite_master where type='table'\"");
    ASSERT_EQ(status, 0);
    for (const auto& table : userTables) EXPECT_EQ(("\n" + tables).find("\n" + table + "\n"), std::string::npos) << table;
    for (const char* id : {"com.example.mail", "com.example.notes"})
        EXPECT_TRUE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(id)) << id;
    EXPECT_EQ(store().deviceEraseToken(), std::optional<std::string>("erase-tok"));
    EXPECT_TRUE(store().clientPassword()) << "the settings are wiped half a second later";

    advance(500ms);
    EXPECT_FALSE(store().clientPassword());
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("1700000000123"));
    EXPECT_TRUE(store().isGetThNoteToClearDevice());
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));

    std::vector<std::string> steps;
    const std::string text = log.text(), mark = "erase step: ";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        steps.push_back(text.substr(at + mark.size(), text.find_first_of("\r\n", at) - at - mark.size()));
    EXPECT_EQ(steps, (std::vector<std::string>{"clearUserApplications", "dropUserTables", "report",
                                               "markEraseReceived", "clearDeviceData", "storeEraseTimestamp",
                                               "markEraseReceived"}));
}

// A megabyte of garbage, text that is not JSON and JSON that is no object are
// dropped with a log line; the next command still works.
TEST_F(MqttClientTest, HostileMessagesAreDroppedWithoutHarm) {
    test::LogCapture log(root() / "logs");
    MqttTestBroker broker;
    pointAt(broker);
    signIn({});
    auto session = connectClient();
    ASSERT_TRUE(session->isConnected()) << broker.log();
    bool ready = false;
    session->subscribe("/ready", 0, [&](auto error, auto) { ready = !error; });
    ASSERT_TRUE(pollUntil([&] { return ready; }, 10s));

    std::mt19937 random(42);
    foundation::Data garbage(1 << 20);
    for (auto& b : garbage) b = static_cast<std::uint8_t>(random());
    auto other = peer(broker, "server-side");
    ASSERT_TRUE(other->publish(deviceTopic(), garbage, 1));
    ASSERT_TRUE(other->publish(deviceTopic(), bytes("{'commands': not json"), 1));
    ASSERT_TRUE(other->publish(deviceTopic(), bytes("[1,2,3]"), 1));
    ASSERT_TRUE(other->publish(deviceTopic(), bytes(R"({"token":"tok-1"})"), 1));
    ASSERT_TRUE(pollUntil([&] { return store().deviceEraseToken() == std::optional<std::string>("tok-1"); }, 20s));
    const auto text = log.text();
    EXPECT_NE(text.find("message of 1048576 bytes dropped"), std::string::npos);
    EXPECT_NE(text.find("dropped: not a JSON object"), std::string::npos);
    EXPECT_EQ(text.find("tok-1"), std::string::npos) << "the erase token is logged";
}

}  // namespace
}  // namespace push_test
