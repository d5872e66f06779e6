#pragma once

// Set-up shared by the push tests: a signed-in user with an application
// table, installed applications, and recorders in place of the services of
// other subsystems that the command handlers call.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/mqtt/QZPushCommandSupport.h"

namespace push_test {

struct ServiceRecorder {
    std::vector<std::vector<std::string>> changeRequests;
    int skinRequests = 0;
};

class PushFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        auto& services = QZPushCommandServices::shared();
        services.requestTheChangeOfAppInServer = [r = rec_](const std::vector<std::string>& names) {
            r->changeRequests.push_back(names);
        };
        services.requestSkinResource = [r = rec_] { ++r->skinRequests; };
    }

    // Runs the main loop in short slices until `done` holds: also for
    // conditions that other threads or processes change without posting.
    bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end)
            if (runUntil(done, std::chrono::milliseconds(20))) return true;
        return done();
    }

    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // A user "u1" whose application table lists `packages`; `signedIn` stores a password.
    void signIn(const std::vector<std::string>& packages, bool signedIn = true) {
        store().setClientUserId("u1");
        store().setClientUserName("alice");
        if (signedIn) store().setClientPassword("secret");
        store().setLoginCompanyCode("acme");
        QZModelAppCommonInfo::tableCreate();
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db);
        for (const auto& name : packages) {
            QZModelAppCommonInfo row;
            row.pkgName = name;
            row.appName = "App " + name;
            ASSERT_TRUE(db->vt_insertTable(*store().clientUserFileName(), row));
        }
    }
    void install(const std::string& bundleId) {
        std::filesystem::create_directories(foundation::sandbox::applications() / bundleId);
    }
    bool tableExists(const std::optional<std::string>& name) {
        return name && Rowbase::shareDatabase()->vt_isExistTable(*name);
    }

    std::shared_ptr<ServiceRecorder> rec_ = std::make_shared<ServiceRecorder>();
};

}  // namespace push_test
