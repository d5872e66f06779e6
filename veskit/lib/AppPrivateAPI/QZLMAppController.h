#pragma once

// The framework's front for the platform's application workspace
// (sys::Workspace). One shared instance; its workspace is fixed at creation.
// installedApplications() replaces the kept list on every read and takes no
// lock: read it from one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "platform/system/ApplicationProxy.h"
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

namespace sys {
class Workspace;
class WorkspaceObserver;
}  // namespace sys

namespace veskit {

class QZLMAppController {
public:
    QZLMAppController();
    static QZLMAppController& sharedInstance();

    sys::Workspace& workspace() const { return *workspace_; }
    // readApplications(), kept and returned.
    std::vector<std::shared_ptr<QZLMApp>> installedApplications();
    // The workspace's applications (system version below 11) or the
    // applications that carry plug-ins (11 and later), wrapped, hidden ones
    // left out, in the source's order.
    std::vector<std::shared_ptr<QZLMApp>> readApplications();
    // The containing applications of the installed plug-ins, each once (the
    // last plug-in's wins), ordered by identifier.
    std::vector<sys::ApplicationProxy> iOS11AllApplicationWithType();
    bool openAppWithBundleIdentifier(const std::string& bundleIdentifier);
    bool applicationIsInstalled(const std::string& bundleIdentifier);
    void addObserver(const std::shared_ptr<sys::WorkspaceObserver>& observer);
    void removeObserver(const std::shared_ptr<sys::WorkspaceObserver>& observer);
    std::vector<std::string> privateURLSchemes();
    std::vector<std::string> publicURLSchemes();

private:
    std::shared_ptr<sys::Workspace> workspace_;
    std::vector<std::shared_ptr<QZLMApp>> installedApplications_;
};

}  // namespace veskit
