#pragma once

// Where the servers are and how their certificates are checked. Every request
// takes its base address from here: the application server for almost all
// endpoints, the directory service for the company-code lookup, the push
// server for the push subscription. The request layer takes the server trust
// from trust().
//
// Trust. Certificates and host names are always verified. The two switches
// stay as settings and choose what the chain is checked against:
//   sslReleased on                    the system trust store
//   else sslCheckEnabled on           pinning to pinnedCertificates() (the
//                                     bundled or the downloaded CA); with
//                                     nothing to pin to, every server is refused
//   else (both off, the default)      the system trust store
//
// One shared instance (sharedInstance()), used from the main thread and the
// queues that start requests; every member is safe from any thread.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/Request.h"

class QZProjectInfo {
public:
    QZProjectInfo();

    static QZProjectInfo& sharedInstance();

    // The directory service base address (company-code lookup, server
    // information, certificate download).
    std::string serverURL() const;
    // Replaces the directory service base address (tests point it at a
    // loopback server); nothing restores the build's.
    void setServerURL(std::optional<std::string> url);
    // The text form of the user-defaults value "__IPTextField" when one is
    // stored (taken as it is, the empty text included), else the default
    // application server base address.
    std::string serverAppURL() const;
    // The build's fixed application server base address (the customer's
    // portal, https on port 9070), which the login screen writes into
    // "__IPTextField" on every load. A deployment may set another (the
    // program takes LUMENHALL_PORTAL_URL); nothing restores the build's.
    std::string defaultAppServerURL() const;
    void setDefaultAppServerURL(std::optional<std::string> url);
    // The push server base address.
    std::string serverPushURL() const;
    // The customer's password-retrieval page (https, path "/retrieve/" on the
    // customer's identity web server), loaded as it is. A deployment may set
    // another (the program takes LUMENHALL_RETRIEVE_URL); nothing restores the build's.
    std::string retrieveURL() const;
    void setRetrieveURL(std::optional<std::string> url);
    // The customer's app-download page: https on the app-store server, port
    // 8443, the web application's route "/#/download". A deployment may set
    // another (the program takes LUMENHALL_DOWNLOAD_URL).
    std::string downloadURL() const;
    void setDownloadURL(std::optional<std::string> url);
    // The profile-install address template, with "%@" left for the device
    // identifier and the company code: https on the stored server's host, port
    // 3002, else the fixed internal address.
    std::string mobileConfigURL() const;
    // serverURL() without its path.
    std::string getServerAddress() const;

    // Certificate pinning (off in this build).
    bool sslCheckEnabled() const { return sslCheckEnabled_; }
    void setSslCheckEnabled(bool enabled) { sslCheckEnabled_ = enabled; }
    // The system trust store regardless of pinning (off in this build).
    bool sslReleased() const { return sslReleased_; }
    void setSslReleased(bool released) { sslReleased_ = released; }

    // The certificates to pin: the bundled "cacertNet.cer", or the downloaded
    // Documents "cert/cacertNet.cer" while the settings store marks it
    // verified and no directory-service request is being prepared; plus, when
    // running embedded, the certificate text the settings store keeps.
    // Missing files are skipped, so the list may be empty. Clears isURLCloud.
    std::vector<foundation::Data> pinnedCertificates();

    // Set while a directory-service request is prepared; pinnedCertificates() clears it.
    bool isURLCloud() const { return isURLCloud_; }
    void setIsURLCloud(bool cloud) { isURLCloud_ = cloud; }

    // The server trust of a request, by the switches (see above). Reads
    // pinnedCertificates() (and so clears isURLCloud) only when pinning applies.
    net::Trust trust();

private:
    std::atomic<bool> isURLCloud_{false};
    std::atomic<bool> sslCheckEnabled_{false};
    std::atomic<bool> sslReleased_{false};
    mutable std::mutex mutex_;
    std::optional<std::string> serverURL_;  // guarded by mutex_
    std::optional<std::string> defaultAppServerURL_;  // guarded by mutex_
    std::optional<std::string> retrieveURL_;  // guarded by mutex_
    std::optional<std::string> downloadURL_;  // guarded by mutex_
};
