/*
 * Builds the runtime class description for each reply model: a name, an optional parent
 * description and a list that pairs each JSON key with the member it fills. Each reflection()
 * keeps its description in a function-local static. That static is built once on first call, with
 * thread-safe initialization that the language guarantees, and is returned by reference for the
 * life of the program. Every class except the shared QZSecParamFields base is then passed to
 * LUMENHALL_REGISTER_MODEL. The key strings match the member names, which is how a field keeps the
 * JSON key of its own name.
 */
#include "model/reply/QZReplyModels.h"

#include "model/reflection/ModelRegistry.h"

// Not made on its own: the two replies' classes make themselves.
const ModelClass& QZSecParamFields::reflection() {
    // This description is built with the ModelClass constructor rather than ModelClass::make, and
    // no registration line follows it. The header gives this class a protected constructor, so it
    // exists only as the base part of QZLogInModelSecParam or QZModelSignInSecParam objects. The
    // eight entries cover every field of the class.
    static const ModelClass cls("QZSecParamFields", nullptr, {}, {
        modelProperty("appLock", &QZSecParamFields::appLock),
        modelProperty("firstLogin", &QZSecParamFields::firstLogin),
        modelProperty("firstLoginPassword", &QZSecParamFields::firstLoginPassword),
        modelProperty("iosPolicyCheck", &QZSecParamFields::iosPolicyCheck),
        modelProperty("lockCtl", &QZSecParamFields::lockCtl),
        modelProperty("phoneBind", &QZSecParamFields::phoneBind),
        modelProperty("pwdLevel", &QZSecParamFields::pwdLevel),
        modelProperty("pwdOpen", &QZSecParamFields::pwdOpen),
    });
    // The same object comes back on every call, so both subclasses' parent pointers below point at
    // one shared description.
    return cls;
}

const ModelClass& QZLogInModelSecParam::reflection() {
    // Taking the parent's address calls QZSecParamFields::reflection() first, so the parent's
    // static is built before this one whatever the order of first use. The empty list means every
    // key, from appLock to pwdOpen, is read through the parent.
    static const ModelClass cls = ModelClass::make<QZLogInModelSecParam>("QZLogInModelSecParam", &QZSecParamFields::reflection(), {});
    return cls;
}
// The concrete subclass, not QZSecParamFields, is handed to the registration macro; the base is
// reached only through this class's parent pointer.
LUMENHALL_REGISTER_MODEL(QZLogInModelSecParam);

const ModelClass& QZLogInModel::reflection() {
    // There is no parent, so every key of the login reply is listed here. deptInfo is tagged
    // PropertyType::Array to match its foundation::Value member. secParam maps to a
    // QZLogInModelSecParam pointer, so that key holds a nested object. firstLogin appears both
    // here and inside secParam as two separate fields at different levels of the reply.
    static const ModelClass cls = ModelClass::make<QZLogInModel>("QZLogInModel", nullptr, {
        modelProperty("token", &QZLogInModel::token),
        modelProperty("deviceId", &QZLogInModel::deviceId),
        modelProperty("userID", &QZLogInModel::userID),
        modelProperty("userName", &QZLogInModel::userName),
        modelProperty("deviceName", &QZLogInModel::deviceName),
        modelProperty("userRealName", &QZLogInModel::userRealName),
        modelProperty("code", &QZLogInModel::code),
        modelProperty("count", &QZLogInModel::count),
        modelProperty("timestamp", &QZLogInModel::timestamp),
        modelProperty("fileServer", &QZLogInModel::fileServer),
        modelProperty("firstLogin", &QZLogInModel::firstLogin),
        modelProperty("phoneValid", &QZLogInModel::phoneValid),
        modelProperty("number", &QZLogInModel::number),
        modelProperty("job", &QZLogInModel::job),
        modelProperty("email", &QZLogInModel::email),
        modelProperty("companyName", &QZLogInModel::companyName),
        modelProperty("deptInfo", &QZLogInModel::deptInfo, PropertyType::Array),
        modelProperty("secParam", &QZLogInModel::secParam),
        modelProperty("msg", &QZLogInModel::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZLogInModel);

const ModelClass& QZModelSignInSecParam::reflection() {
    // This has the same shape as QZLogInModelSecParam: the same parent and no keys of its own. The
    // two security-parameter classes therefore read identical keys and differ only in class name
    // and in which reply holds them.
    static const ModelClass cls = ModelClass::make<QZModelSignInSecParam>("QZModelSignInSecParam", &QZSecParamFields::reflection(), {});
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelSignInSecParam);

const ModelClass& QZModelSignIn::reflection() {
    // Here code and frequency are double members, while the login reply keeps code as a string.
    // Code that reads code must match the type of each class. deptInfo and secParam follow the
    // login pattern, with secParam typed QZModelSignInSecParam.
    static const ModelClass cls = ModelClass::make<QZModelSignIn>("QZModelSignIn", nullptr, {
        modelProperty("code", &QZModelSignIn::code),
        modelProperty("companyName", &QZModelSignIn::companyName),
        modelProperty("email", &QZModelSignIn::email),
        modelProperty("fileServer", &QZModelSignIn::fileServer),
        modelProperty("firstLogin", &QZModelSignIn::firstLogin),
        modelProperty("job", &QZModelSignIn::job),
        modelProperty("msg", &QZModelSignIn::msg),
        modelProperty("portraitId", &QZModelSignIn::portraitId),
        modelProperty("number", &QZModelSignIn::number),
        modelProperty("phone", &QZModelSignIn::phone),
        modelProperty("deptInfo", &QZModelSignIn::deptInfo, PropertyType::Array),
        modelProperty("secParam", &QZModelSignIn::secParam),
        modelProperty("upnUsername", &QZModelSignIn::upnUsername),
        modelProperty("upnPassword", &QZModelSignIn::upnPassword),
        modelProperty("vpnUsername", &QZModelSignIn::vpnUsername),
        modelProperty("vpnPassword", &QZModelSignIn::vpnPassword),
        modelProperty("username", &QZModelSignIn::username),
        modelProperty("frequency", &QZModelSignIn::frequency),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelSignIn);

const ModelClass& QZModelURLCloud::reflection() {
    // Every entry, the certificate keys and password included, is a plain string member.
    static const ModelClass cls = ModelClass::make<QZModelURLCloud>("QZModelURLCloud", nullptr, {
        modelProperty("cacertEmqNetDer", &QZModelURLCloud::cacertEmqNetDer),
        modelProperty("cacertNetCer", &QZModelURLCloud::cacertNetCer),
        modelProperty("certificatePath", &QZModelURLCloud::certificatePath),
        modelProperty("clientKeyPem", &QZModelURLCloud::clientKeyPem),
        modelProperty("clientCrt", &QZModelURLCloud::clientCrt),
        modelProperty("clientNetP12", &QZModelURLCloud::clientNetP12),
        modelProperty("code", &QZModelURLCloud::code),
        modelProperty("msg", &QZModelURLCloud::msg),
        modelProperty("orgCode", &QZModelURLCloud::orgCode),
        modelProperty("password", &QZModelURLCloud::password),
        modelProperty("pushUrl", &QZModelURLCloud::pushUrl),
        modelProperty("serverCrt", &QZModelURLCloud::serverCrt),
        modelProperty("serverUrl", &QZModelURLCloud::serverUrl),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelURLCloud);

const ModelClass& QZCheckTokenModel::reflection() {
    // The header lists all four keys as required. A renamed key must be changed both here and in
    // requiredProperties(), or the two lists disagree.
    static const ModelClass cls = ModelClass::make<QZCheckTokenModel>("QZCheckTokenModel", nullptr, {
        modelProperty("code", &QZCheckTokenModel::code),
        modelProperty("userId", &QZCheckTokenModel::userId),
        modelProperty("deviceId", &QZCheckTokenModel::deviceId),
        modelProperty("userName", &QZCheckTokenModel::userName),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZCheckTokenModel);

const ModelClass& QZAdlDapStatusModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZAdlDapStatusModel>("QZAdlDapStatusModel", nullptr, {
        modelProperty("code", &QZAdlDapStatusModel::code),
        modelProperty("adStatus", &QZAdlDapStatusModel::adStatus),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZAdlDapStatusModel);

const ModelClass& QZModelGetServerAPI::reflection() {
    // Only the property names appear here. The header's keyMap() points companyName, serverAPI and
    // serverAddress at paths under serverAPIS.portal, while code is read under its own name.
    static const ModelClass cls = ModelClass::make<QZModelGetServerAPI>("QZModelGetServerAPI", nullptr, {
        modelProperty("code", &QZModelGetServerAPI::code),
        modelProperty("companyName", &QZModelGetServerAPI::companyName),
        modelProperty("serverAPI", &QZModelGetServerAPI::serverAPI),
        modelProperty("serverAddress", &QZModelGetServerAPI::serverAddress),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGetServerAPI);

const ModelClass& QZModelLogOut::reflection() {
    // This reply's text is under message; every other reply here that carries text uses msg.
    static const ModelClass cls = ModelClass::make<QZModelLogOut>("QZModelLogOut", nullptr, {
        modelProperty("code", &QZModelLogOut::code),
        modelProperty("message", &QZModelLogOut::message),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelLogOut);

const ModelClass& QZEraseDevice::reflection() {
    // All three keys are strings, timestamp included, so the server's time arrives as text.
    static const ModelClass cls = ModelClass::make<QZEraseDevice>("QZEraseDevice", nullptr, {
        modelProperty("code", &QZEraseDevice::code),
        modelProperty("timestamp", &QZEraseDevice::timestamp),
        modelProperty("token", &QZEraseDevice::token),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZEraseDevice);

const ModelClass& QZCertificateDownloadModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZCertificateDownloadModel>("QZCertificateDownloadModel", nullptr, {
        modelProperty("clientKeyMd5", &QZCertificateDownloadModel::clientKeyMd5),
        modelProperty("clientMd5", &QZCertificateDownloadModel::clientMd5),
        modelProperty("code", &QZCertificateDownloadModel::code),
        modelProperty("msg", &QZCertificateDownloadModel::msg),
        modelProperty("password", &QZCertificateDownloadModel::password),
        modelProperty("serverMd5", &QZCertificateDownloadModel::serverMd5),
        modelProperty("url", &QZCertificateDownloadModel::url),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZCertificateDownloadModel);

const ModelClass& QZModelUpdateDevice::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelUpdateDevice>("QZModelUpdateDevice", nullptr, {
        modelProperty("code", &QZModelUpdateDevice::code),
        modelProperty("msg", &QZModelUpdateDevice::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelUpdateDevice);

const ModelClass& QZModelDeviceHistory::reflection() {
    // loginHis is tagged PropertyType::Array like deptInfo, because its member is a generic
    // foundation::Value. code is a double in this reply.
    static const ModelClass cls = ModelClass::make<QZModelDeviceHistory>("QZModelDeviceHistory", nullptr, {
        modelProperty("code", &QZModelDeviceHistory::code),
        modelProperty("loginHis", &QZModelDeviceHistory::loginHis, PropertyType::Array),
        modelProperty("msg", &QZModelDeviceHistory::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelDeviceHistory);

const ModelClass& QZModelSkinResource::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelSkinResource>("QZModelSkinResource", nullptr, {
        modelProperty("msg", &QZModelSkinResource::msg),
        modelProperty("code", &QZModelSkinResource::code),
        modelProperty("resTimestamp", &QZModelSkinResource::resTimestamp),
        modelProperty("skinFid", &QZModelSkinResource::skinFid),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelSkinResource);

const ModelClass& QZModelGetFeedbackData::reflection() {
    // advice is the one array-tagged key in the feedback data; other and phone are plain strings.
    static const ModelClass cls = ModelClass::make<QZModelGetFeedbackData>("QZModelGetFeedbackData", nullptr, {
        modelProperty("advice", &QZModelGetFeedbackData::advice, PropertyType::Array),
        modelProperty("other", &QZModelGetFeedbackData::other),
        modelProperty("phone", &QZModelGetFeedbackData::phone),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGetFeedbackData);

const ModelClass& QZModelGetFeedback::reflection() {
    // data holds a nested QZModelGetFeedbackData object, whose keys are the three listed above.
    static const ModelClass cls = ModelClass::make<QZModelGetFeedback>("QZModelGetFeedback", nullptr, {
        modelProperty("data", &QZModelGetFeedback::data),
        modelProperty("code", &QZModelGetFeedback::code),
        modelProperty("msg", &QZModelGetFeedback::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGetFeedback);

const ModelClass& QZModelSaveFeedback::reflection() {
    // These are the same three keys as the get-feedback reply, but data is a string member here
    // rather than a nested object, so the two descriptions cannot be shared.
    static const ModelClass cls = ModelClass::make<QZModelSaveFeedback>("QZModelSaveFeedback", nullptr, {
        modelProperty("data", &QZModelSaveFeedback::data),
        modelProperty("code", &QZModelSaveFeedback::code),
        modelProperty("msg", &QZModelSaveFeedback::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelSaveFeedback);

const ModelClass& QZModelDetailConfig::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelDetailConfig>("QZModelDetailConfig", nullptr, {
        modelProperty("config", &QZModelDetailConfig::config),
        modelProperty("pkg", &QZModelDetailConfig::pkg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelDetailConfig);

const ModelClass& QZModelGetConfigs::reflection() {
    // configs maps to a vector of QZModelDetailConfig pointers and carries no PropertyType tag.
    // The Array tag in this file appears only on foundation::Value members.
    static const ModelClass cls = ModelClass::make<QZModelGetConfigs>("QZModelGetConfigs", nullptr, {
        modelProperty("code", &QZModelGetConfigs::code),
        modelProperty("configs", &QZModelGetConfigs::configs),
        modelProperty("msg", &QZModelGetConfigs::msg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGetConfigs);

const ModelClass& QZModelSandboxInfo::reflection() {
    // There are only two keys and no code entry; the header requires both.
    static const ModelClass cls = ModelClass::make<QZModelSandboxInfo>("QZModelSandboxInfo", nullptr, {
        modelProperty("sandboxVersion", &QZModelSandboxInfo::sandboxVersion),
        modelProperty("sandboxPath", &QZModelSandboxInfo::sandboxPath),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelSandboxInfo);
