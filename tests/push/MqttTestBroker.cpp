/*
 * Builds throwaway TLS certificates with the openssl tool and runs mosquitto as a child process on
 * a loopback port for the push tests. testCertificates makes the certificates once and keeps them
 * for the program. Each broker writes a config naming the chosen server leaf, forks and execs
 * mosquitto with its output in broker.log, then polls the port until it accepts. A free port can
 * be taken before mosquitto binds, so the constructor retries up to three times. The destructor
 * terminates and reaps the child.
 */
#include "tests/push/MqttTestBroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/RunCommand.h"
#include "utility/mqtt/QZMQTTClient.h"
#include "utility/settings/QZKeySettings.h"

namespace push_test {

namespace fs = std::filesystem;

namespace {

bool run(const std::string& command) {
    // Output is discarded, and success depends only on the exit status.
    auto [status, out] = test::runCommand(command + " >/dev/null 2>&1");
    return status == 0;
}

// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }
#pragma GCC diagnostic pop

// Makes a self-signed P-256 certificate valid for two days, writing name.key unencrypted (-nodes)
// and name.pem.
bool makeCa(const fs::path& dir, const std::string& name, const std::string& cn) {
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -keyout " +
               q(dir / (name + ".key")) + " -out " + q(dir / (name + ".pem")) + " -subj '/CN=" + cn + "'");
}

bool makeLeaf(const fs::path& dir, const std::string& name, const std::string& ca, const std::string& cn,
              const std::string& extensions) {
    // The extensions go into name.ext because openssl x509 -req reads them through -extfile.
    std::ofstream(dir / (name + ".ext")) << extensions;
    // First a key and a request are made, then the CA named by ca signs the request. The && stops
    // at the first failed command. -CAcreateserial makes the serial file on first use.
    return run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + q(dir / (name + ".key")) +
               " -out " + q(dir / (name + ".csr")) + " -subj '/CN=" + cn + "'") &&
           run("openssl x509 -req -days 2 -in " + q(dir / (name + ".csr")) + " -CA " + q(dir / (ca + ".pem")) +
               " -CAkey " + q(dir / (ca + ".key")) + " -CAcreateserial -out " + q(dir / (name + ".pem")) +
               " -extfile " + q(dir / (name + ".ext")));
}

TestCertificates makeCertificates() {
    // The static folder outlives every broker, so the certificate paths stay valid for the whole
    // program.
    static test::TempDir dir("lumenhall-mqtt-certs");
    TestCertificates c;
    c.dir = dir.path();
    c.caPem = c.dir / "ca.pem";
    c.caDer = c.dir / "cacert.der";
    c.clientP12 = c.dir / "client.p12";
    c.clientP12WrongPass = c.dir / "client-wrong.p12";
    const std::string server = "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n";
    const std::string passphrase = QZKeySettings::text(QZMQTTClient::kPassphraseKey);
    // The chain short-circuits, so one failed step leaves ok false. An empty passphrase makes ok
    // false before openssl runs. The CAs must exist before the leaves they sign, and client.key
    // and client.pem before the PKCS #12 exports.
    c.ok = !passphrase.empty() && makeCa(c.dir, "ca", "Lumenhall Test CA") && makeCa(c.dir, "other", "Other CA") &&
           makeLeaf(c.dir, "server", "ca", "localhost", server) &&
           makeLeaf(c.dir, "wronghost", "ca", "wrong.invalid",
                    "subjectAltName=DNS:wrong.invalid\nextendedKeyUsage=serverAuth\n") &&
           makeLeaf(c.dir, "otherca", "other", "localhost", server) &&
           makeLeaf(c.dir, "client", "ca", "device", "extendedKeyUsage=clientAuth\n") &&
           run("openssl pkcs12 -export -inkey " + q(c.dir / "client.key") + " -in " + q(c.dir / "client.pem") +
               " -out " + q(c.clientP12) + " -passout pass:" + passphrase) &&
           run("openssl pkcs12 -export -inkey " + q(c.dir / "client.key") + " -in " + q(c.dir / "client.pem") +
               " -out " + q(c.clientP12WrongPass) + " -passout pass:abc0000") &&
           run("openssl x509 -in " + q(c.caPem) + " -outform der -out " + q(c.caDer));
    return c;
}

int freePort() {
    // Binds port 0 on loopback so the kernel picks a free port, then reads it back with
    // getsockname. The socket is closed again, so the port is only likely to be free. Returns 0 on
    // any failure.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // A loopback connect succeeds only once something is listening, which is how the constructor
    // detects that mosquitto is up.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

const TestCertificates& testCertificates() {
    // A function-local static is initialised once, even with several threads, so openssl runs at
    // most once per program.
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}

foundation::Data fileBytes(const fs::path& path) {
    // Reads the whole file as binary; a missing or unreadable file gives empty data.
    std::ifstream in(path, std::ios::binary);
    return foundation::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

MqttTestBroker::MqttTestBroker(ServerCertificate certificate) : dir_("lumenhall-mqtt-broker") {
    const auto& certs = testCertificates();
    // Without certificates no broker starts, so running() stays false and pointAt's assertion
    // reports it.
    if (!certs.ok) return;
    // Trusted uses the leaf valid for the test host, WrongHost the leaf for another name, and
    // OtherCa the leaf signed by the other CA.
    const char* leaf = certificate == ServerCertificate::Trusted     ? "server"
                       : certificate == ServerCertificate::WrongHost ? "wronghost"
                                                                     : "otherca";
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freePort();
        // No port could be found, so this attempt is skipped.
        if (!port_) continue;
        const auto conf = dir_.path() / "mosquitto.conf";
        // The config is rewritten on each attempt because the port changes.
        std::ofstream(conf) << "listener " << port_ << " 127.0.0.1\n"
                            << "cafile " << certs.caPem.string() << "\n"
                            << "certfile " << (certs.dir / (std::string(leaf) + ".pem")).string() << "\n"
                            << "keyfile " << (certs.dir / (std::string(leaf) + ".key")).string() << "\n"
                            << "require_certificate true\n"
                            << "allow_anonymous true\n"
                            << "persistence false\n"
                            // Keep the key files readable: do not drop to another user when run as root.
                            << (::geteuid() == 0 ? "user root\n" : "");
        const std::string logFile = (dir_.path() / "broker.log").string();
        const std::string confFile = conf.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The log is opened for appending, so a failed attempt's output stays in broker.log
            // for diagnosis.
            int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execlp("mosquitto", "mosquitto", "-c", confFile.c_str(), "-v", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // When fork fails the constructor gives up, leaving running_ false.
        if (pid_ < 0) return;
        // Bounded wait for the listener.
        for (int i = 0; i < 500 && !running_; ++i) {
            if (accepts(port_)) {
                running_ = true;
                break;
            }
            int status = 0;
            // mosquitto exiting early is reaped here. pid_ is cleared so the destructor does not
            // signal a stale process, and the outer loop tries a new port.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;  // port taken or bad config: try again
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

MqttTestBroker::~MqttTestBroker() {
    // A child that exited or never started has pid_ -1 and is skipped.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

// Returns the whole broker log, or an empty string if it was never created.
std::string MqttTestBroker::log() const {
    std::ifstream in(dir_.path() / "broker.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace push_test
