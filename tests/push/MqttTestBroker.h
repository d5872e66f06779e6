#pragma once

// A real mosquitto broker on a free loopback port, with TLS and required
// client certificates. Certificates are made with the openssl tool once per
// test program: a CA, a client certificate (also as a PKCS #12 bundle under
// the application's passphrase), and server certificates that the CA signs
// for 127.0.0.1 and localhost, that it signs for another host name, or that
// another CA signs.

#include <filesystem>
#include <string>

#include "platform/foundation/Value.h"
#include "tests/support/TempDir.h"

namespace push_test {

struct TestCertificates {
    std::filesystem::path dir;
    std::filesystem::path caPem, caDer;
    std::filesystem::path clientP12, clientP12WrongPass;
    bool ok = false;
};

// Made on first use, kept for the program.
const TestCertificates& testCertificates();

foundation::Data fileBytes(const std::filesystem::path& path);

class MqttTestBroker {
public:
    enum class ServerCertificate { Trusted, WrongHost, OtherCa };

    explicit MqttTestBroker(ServerCertificate certificate = ServerCertificate::Trusted);
    ~MqttTestBroker();
    MqttTestBroker(const MqttTestBroker&) = delete;
    MqttTestBroker& operator=(const MqttTestBroker&) = delete;

    // True once the broker accepts TCP connections.
    bool running() const { return running_; }
    int port() const { return port_; }
    // The broker's own log.
    std::string log() const;

private:
    test::TempDir dir_;
    int port_ = 0;
    int pid_ = -1;
    bool running_ = false;
};

}  // namespace push_test
