// What a successful login of the plain login screen stores, and where it goes.
#include "controllers/login/QZLoginSuccessSteps.h"
#include "controllers/login/QZLoginViewController.h"
#include "model/reply/QZReplyModels.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

// ---- success ------------------------------------------------------------------

void QZLoginViewController::requestLogInSuccess(const QZLogInModel& model) {
    // Reads the shared store once; the id it holds from the last login is read here, before the
    // new user id is written below.
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The comparison runs before setClientUserId, so it still sees the previous login's stored
    // user id next to the id of this reply.
    compateUserNameWithLastTimeNowUser(model.userID, store.userIdLogInLastTime());
    if (model.userID) store.setClientUserId(*model.userID);
    if (model.userName) store.setLoginUserName(*model.userName);
    qzloginsuccess::storeSecurityParameters(model, false);

    // This screen's first-login rule; the next screen shows once everything is stored.
    const auto& sec = model.secParam;
    // A reset is due only when firstLogin is "1" and the security parameters hold
    // firstLoginPassword "1"; a reply without secParam never asks for one.
    const bool reset = model.firstLogin == std::optional<std::string>("1") && sec &&
                       sec->firstLoginPassword == std::optional<std::string>("1");
    const bool bindingDue = model.phoneValid == std::optional<std::string>("0") && sec &&
                            sec->phoneBind == std::optional<std::string>("0");
    // A phone-number login never leads to the bind screen, even when binding is due.
    const bool bind = !isLoginByPhone_ && bindingDue;
    const auto next = qzloginsuccess::chooseFirstLoginScreen(reset, bind, false);

    // The session is stored with the password and company code as this screen holds them when the
    // reply arrives.
    qzloginsuccess::storeSession(model, password_, companyCode_);
    qzloginsuccess::storeLaunchRecordsAndSignIn(isLoginByPhone_, userName_);
    qzloginsuccess::handLockStateToFramework();
    qzloginsuccess::storeProfile(model, qzloginsuccess::MissingDepartment::Clear);

    // pushFirstLoginScreen returns false when it pushed nothing, and only then does the normal
    // next screen follow.
    if (!qzloginsuccess::pushFirstLoginScreen(navigationController(), next, model, bind))
        pushNextViewController();
}

