/*
 * Declares the reply models. Each member is an optional string or double, a generic
 * foundation::Value array, a shared pointer to a nested model, or a vector of them. Each class
 * overrides modelClass() to return its own static reflection(), so a QZModel reference yields the
 * most-derived class's description. Classes that override requiredProperties() name the properties
 * a reply must carry, and QZModelGetServerAPI also overrides keyMap() to read three fields from a
 * nested path. QZSecParamFields holds the eight security fields once, and two thin subclasses give
 * them the class names of the login and sign-in replies.
 */
#pragma once

// Replies of the session, device and settings endpoints. Every field takes the
// JSON key of its own name unless a key map says otherwise; required fields
// are listed per class, all others may be absent.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"

// The security parameters the server sets at login and at device sign-in;
// the two replies name their own classes and share these fields.
class QZSecParamFields : public QZModel {
public:
    // Every security field is an optional string starting as std::nullopt, so a flag such as
    // appLock keeps the server's text as sent.
    std::optional<std::string> appLock;
    std::optional<std::string> firstLogin;
    std::optional<std::string> firstLoginPassword;
    std::optional<std::string> iosPolicyCheck;
    std::optional<std::string> lockCtl;
    std::optional<std::string> phoneBind;
    std::optional<std::string> pwdLevel;
    std::optional<std::string> pwdOpen;

    static const ModelClass& reflection();
    // Virtual, so a subclass reached through this type reports its own description, because each
    // subclass overrides it again.
    const ModelClass& modelClass() const override { return reflection(); }

protected:
    // Protected, so this class is built only as the base part of the two subclasses below and
    // never alone.
    QZSecParamFields() = default;
};

// Security parameters the server sets at login.
class QZLogInModelSecParam : public QZSecParamFields {
public:
    static const ModelClass& reflection();
    // Without this override the subclass would report QZSecParamFields' description, since the
    // inherited override returns the base's reflection().
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "login" and "loginByPhone".
class QZLogInModel : public QZModel {
public:
    std::optional<std::string> token;
    std::optional<std::string> deviceId;
    std::optional<std::string> userID;
    std::optional<std::string> userName;
    std::optional<std::string> deviceName;
    std::optional<std::string> userRealName;
    // code is a string in this reply; QZModelSignIn keeps its code as a double.
    std::optional<std::string> code;
    std::optional<std::string> count;
    std::optional<std::string> timestamp;
    std::optional<std::string> fileServer;
    std::optional<std::string> firstLogin;
    std::optional<std::string> phoneValid;
    std::optional<std::string> number;
    std::optional<std::string> job;
    std::optional<std::string> email;
    std::optional<std::string> companyName;
    // A generic value that the description tags as an array; its elements get no model class of
    // their own.
    foundation::Value deptInfo;
    // A nested model whose members all come from QZSecParamFields.
    std::shared_ptr<QZLogInModelSecParam> secParam;
    std::optional<std::string> msg;

    // Only code must be present; token and every other member may stay unset.
    std::vector<std::string> requiredProperties() const override { return {"code"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Security parameters the server sets at device sign-in.
class QZModelSignInSecParam : public QZSecParamFields {
public:
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestSignIn".
class QZModelSignIn : public QZModel {
public:
    // Numeric here, so code that reads it compares against a number, not text.
    std::optional<double> code;
    std::optional<std::string> companyName;
    std::optional<std::string> email;
    std::optional<std::string> fileServer;
    std::optional<std::string> firstLogin;
    std::optional<std::string> job;
    std::optional<std::string> msg;
    std::optional<std::string> portraitId;
    std::optional<std::string> number;
    std::optional<std::string> phone;
    foundation::Value deptInfo;
    // The same fields as QZLogInModel::secParam, held under a different class name.
    std::shared_ptr<QZModelSignInSecParam> secParam;
    std::optional<std::string> upnUsername;
    std::optional<std::string> upnPassword;
    std::optional<std::string> vpnUsername;
    std::optional<std::string> vpnPassword;
    std::optional<std::string> username;
    std::optional<double> frequency;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "checkTheServer": the company's server address and certificates.
class QZModelURLCloud : public QZModel {
public:
    std::optional<std::string> cacertEmqNetDer;
    std::optional<std::string> cacertNetCer;
    std::optional<std::string> certificatePath;
    std::optional<std::string> clientKeyPem;
    std::optional<std::string> clientCrt;
    std::optional<std::string> clientNetP12;
    std::optional<std::string> code;
    std::optional<std::string> msg;
    std::optional<std::string> orgCode;
    std::optional<std::string> password;
    std::optional<std::string> pushUrl;
    std::optional<std::string> serverCrt;
    std::optional<std::string> serverUrl;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "checkTheTokenValid".
class QZCheckTokenModel : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> userId;
    std::optional<std::string> deviceId;
    std::optional<std::string> userName;

    // All four keys are listed, so a reply without userName fails this list even when code is
    // present.
    std::vector<std::string> requiredProperties() const override { return {"code", "userId", "deviceId", "userName"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestGetAdldapStatus": whether a directory manages the account.
class QZAdlDapStatusModel : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> adStatus;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// A server-address reply; the address fields sit under "serverAPIS.portal".
class QZModelGetServerAPI : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> companyName;
    std::optional<std::string> serverAPI;
    std::optional<std::string> serverAddress;

    // Each pair is {JSON path, property}, and the dotted path names nested objects. For example,
    // {"serverAPIS":{"portal":{"serverAPI":"x"}}} fills serverAPI with "x". code has no entry and
    // is read under its own name.
    KeyMap keyMap() const override { return {{"serverAPIS.portal.companyName", "companyName"}, {"serverAPIS.portal.serverAPI", "serverAPI"}, {"serverAPIS.portal.serverAddress", "serverAddress"}}; }
    // These are property names, not paths: companyName here is the value taken from
    // serverAPIS.portal.companyName through the key map.
    std::vector<std::string> requiredProperties() const override { return {"code", "companyName", "serverAPI", "serverAddress"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// A logout reply.
class QZModelLogOut : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> message;

    std::vector<std::string> requiredProperties() const override { return {"code", "message"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply carrying the erase command (code 93); "timestamp" is the server's time of the command, "token" a new session token.
class QZEraseDevice : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> timestamp;
    std::optional<std::string> token;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "getCertificateRequest".
class QZCertificateDownloadModel : public QZModel {
public:
    std::optional<std::string> clientKeyMd5;
    std::optional<std::string> clientMd5;
    std::optional<std::string> code;
    std::optional<std::string> msg;
    std::optional<std::string> password;
    std::optional<std::string> serverMd5;
    std::optional<std::string> url;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "updateDevice".
class QZModelUpdateDevice : public QZModel {
public:
    std::optional<std::string> code;
    std::optional<std::string> msg;

    // Only code is required; msg may be absent.
    std::vector<std::string> requiredProperties() const override { return {"code"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestDeviceHistory".
class QZModelDeviceHistory : public QZModel {
public:
    // code is a double in this reply while msg stays a string.
    std::optional<double> code;
    // The login history is held as a generic array value; its entries have no model class of their
    // own.
    foundation::Value loginHis;
    std::optional<std::string> msg;

    std::vector<std::string> requiredProperties() const override { return {"code"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "skinResource"; "skinFid" identifies the skin package file.
class QZModelSkinResource : public QZModel {
public:
    std::optional<std::string> msg;
    // code is a double here as well, unlike the string code of QZLogInModel.
    std::optional<double> code;
    std::optional<std::string> resTimestamp;
    std::optional<std::string> skinFid;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Saved feedback: problem tags, other text, phone.
class QZModelGetFeedbackData : public QZModel {
public:
    // The problem tags are held as a generic array value.
    foundation::Value advice;
    std::optional<std::string> other;
    std::optional<std::string> phone;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestGetFeedback".
class QZModelGetFeedback : public QZModel {
public:
    // A nested model for the data key; QZModelSaveFeedback uses the same key for a plain string.
    std::shared_ptr<QZModelGetFeedbackData> data;
    std::optional<double> code;
    std::optional<std::string> msg;

    // Only msg is required; code and data may be absent.
    std::vector<std::string> requiredProperties() const override { return {"msg"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestSaveFeedback".
class QZModelSaveFeedback : public QZModel {
public:
    // A string, not a nested object as in QZModelGetFeedback.
    std::optional<std::string> data;
    std::optional<double> code;
    std::optional<std::string> msg;

    // data and msg are required, but code is not.
    std::vector<std::string> requiredProperties() const override { return {"data", "msg"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// One application's configuration text and package name.
class QZModelDetailConfig : public QZModel {
public:
    std::optional<std::string> config;
    std::optional<std::string> pkg;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Reply of "requestGetConfig".
class QZModelGetConfigs : public QZModel {
public:
    std::optional<std::string> code;
    // Typed elements rather than a foundation::Value; the vector stays empty when no element is
    // read.
    std::vector<std::shared_ptr<QZModelDetailConfig>> configs;
    std::optional<std::string> msg;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// The engine's version and path.
class QZModelSandboxInfo : public QZModel {
public:
    std::optional<std::string> sandboxVersion;
    std::optional<std::string> sandboxPath;

    // Both members must be present for the engine information to be complete.
    std::vector<std::string> requiredProperties() const override { return {"sandboxVersion", "sandboxPath"}; }
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
