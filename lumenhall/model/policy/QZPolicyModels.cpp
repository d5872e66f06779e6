/*
 * Declares the JSON field tables of two families of policy models for QZModel's build from, and
 * back to, JSON dictionaries. The QZModelBaseAppPolicy classes follow the app-permission document
 * key by key: the root takes content, content takes app, desc, permission and ver, and the
 * permission table takes one key per control section. The QZModelPolicyControl classes describe a
 * second layout whose root carries config, level, pkg and version, with config holding named
 * sections. Each reflection() builds its table once in a function-local static, and the name given
 * to modelProperty is the JSON key unless a class's key map says otherwise.
 */
#include "model/policy/QZPolicyModels.h"

#include "model/reflection/ModelRegistry.h"

// One ctl key: the shape of the template sections that carry nothing else, such as autostart, sso,
// camera, print or location.
const ModelClass& QZModelBaseAppPolicyControlModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyControlModel>("QZModelBaseAppPolicyControlModel", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyControlModel::ctl),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyControlModel);

// The look of the lock section. In both templates every key here arrives as a JSON text except
// level, which comes as the number 0; fsize comes as the text "0", which QZModel reads into a
// number field as 0.
const ModelClass& QZModelBaseAppPolicyAppLockAct::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyAppLockAct>("QZModelBaseAppPolicyAppLockAct", nullptr, {
            modelProperty("bgcolor", &QZModelBaseAppPolicyAppLockAct::bgcolor),
            modelProperty("efcolor", &QZModelBaseAppPolicyAppLockAct::efcolor),
            modelProperty("eicolor", &QZModelBaseAppPolicyAppLockAct::eicolor),
            modelProperty("fcolor", &QZModelBaseAppPolicyAppLockAct::fcolor),
            modelProperty("fsize", &QZModelBaseAppPolicyAppLockAct::fsize),
            modelProperty("icolor", &QZModelBaseAppPolicyAppLockAct::icolor),
            modelProperty("level", &QZModelBaseAppPolicyAppLockAct::level),
            modelProperty("text", &QZModelBaseAppPolicyAppLockAct::text),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyAppLockAct);

// act takes the keys of QZModelBaseAppPolicyAppLockAct's table; ctl is 2 in the all-on template
// and 1 in the all-off one.
const ModelClass& QZModelBaseAppPolicyAppLock::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyAppLock>("QZModelBaseAppPolicyAppLock", nullptr, {
            modelProperty("act", &QZModelBaseAppPolicyAppLock::act),
            modelProperty("ctl", &QZModelBaseAppPolicyAppLock::ctl),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyAppLock);

// Both backup values, ctl 1 and icloud 2, are the same in the two templates, so the on/off choice
// never changes this section.
const ModelClass& QZModelBaseAppPolicyBackUp::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyBackUp>("QZModelBaseAppPolicyBackUp", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyBackUp::ctl),
            modelProperty("icloud", &QZModelBaseAppPolicyBackUp::icloud),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyBackUp);

// time_lock 1, time_bg 5 and ctl 1 are identical in both templates; time_bg's 5 lies outside the
// 1/2 switch values.
const ModelClass& QZModelBaseAppPolicyBgRun::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyBgRun>("QZModelBaseAppPolicyBgRun", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyBgRun::ctl),
            modelProperty("time_bg", &QZModelBaseAppPolicyBgRun::time_bg),
            modelProperty("time_lock", &QZModelBaseAppPolicyBgRun::time_lock),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyBgRun);

// Named Switch because switch is a C++ keyword; that name is also the JSON key QZModel looks up
// unless a key map gives another. use is 2 in all-on and 1 in all-off.
const ModelClass& QZModelBaseAppPolicyBlueTooth::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyBlueTooth>("QZModelBaseAppPolicyBlueTooth", nullptr, {
            modelProperty("Switch", &QZModelBaseAppPolicyBlueTooth::Switch),
            modelProperty("use", &QZModelBaseAppPolicyBlueTooth::use),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyBlueTooth);

// query and update are 1 in both templates.
const ModelClass& QZModelBaseAppPolicyCallLogs::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyCallLogs>("QZModelBaseAppPolicyCallLogs", nullptr, {
            modelProperty("query", &QZModelBaseAppPolicyCallLogs::query),
            modelProperty("update", &QZModelBaseAppPolicyCallLogs::update),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyCallLogs);

// ctl is 2 in all-on and 1 in all-off; flag stays 1 in both.
const ModelClass& QZModelBaseAppPolicyClipboard::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyClipboard>("QZModelBaseAppPolicyClipboard", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyClipboard::ctl),
            modelProperty("flag", &QZModelBaseAppPolicyClipboard::flag),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyClipboard);

// dbim and dbimmd are 1 in both templates.
const ModelClass& QZModelBaseAppPolicyConfig::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyConfig>("QZModelBaseAppPolicyConfig", nullptr, {
            modelProperty("dbim", &QZModelBaseAppPolicyConfig::dbim),
            modelProperty("dbimmd", &QZModelBaseAppPolicyConfig::dbimmd),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyConfig);

// The same two keys as the call_logs section, query and update, both 1 in the two templates.
const ModelClass& QZModelBaseAppPolicyContacts::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyContacts>("QZModelBaseAppPolicyContacts", nullptr, {
            modelProperty("query", &QZModelBaseAppPolicyContacts::query),
            modelProperty("update", &QZModelBaseAppPolicyContacts::update),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyContacts);

// ctl comes as 1 and dflags as the number 0 in both templates.
const ModelClass& QZModelBaseAppPolicyDoc::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyDoc>("QZModelBaseAppPolicyDoc", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyDoc::ctl),
            modelProperty("dflags", &QZModelBaseAppPolicyDoc::dflags),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyDoc);

// mode arrives as the text "aes256" in both templates; only ctl changes, 2 for all-on and 1 for
// all-off.
const ModelClass& QZModelBaseAppPolicyFile::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyFile>("QZModelBaseAppPolicyFile", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyFile::ctl),
            modelProperty("mode", &QZModelBaseAppPolicyFile::mode),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyFile);

// The gateway section has no ctl key: filter and header act as its switches, both 2 in either
// template. fltdft arrives as the text "1", which QZModel reads as 1 into a number field or keeps
// as text in a text field.
const ModelClass& QZModelBaseAppPolicyGateway::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyGateway>("QZModelBaseAppPolicyGateway", nullptr, {
            modelProperty("filter", &QZModelBaseAppPolicyGateway::filter),
            modelProperty("fltdft", &QZModelBaseAppPolicyGateway::fltdft),
            modelProperty("fltsvr", &QZModelBaseAppPolicyGateway::fltsvr),
            modelProperty("hdkey", &QZModelBaseAppPolicyGateway::hdkey),
            modelProperty("hdval", &QZModelBaseAppPolicyGateway::hdval),
            modelProperty("header", &QZModelBaseAppPolicyGateway::header),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyGateway);

// ctl 1 and status 5 in both templates; status, like time_bg, holds a value outside the 1/2 switch
// range.
const ModelClass& QZModelBaseAppPolicyInput::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyInput>("QZModelBaseAppPolicyInput", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyInput::ctl),
            modelProperty("status", &QZModelBaseAppPolicyInput::status),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyInput);

// ctl 1 and flag 0 in both templates.
const ModelClass& QZModelBaseAppPolicyInstall::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyInstall>("QZModelBaseAppPolicyInstall", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyInstall::ctl),
            modelProperty("flag", &QZModelBaseAppPolicyInstall::flag),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyInstall);

// wifi and mobile are 2 in all-on and 1 in all-off, while w_switch and m_switch stay 1 in both.
// That makes four keys, against the ctl, wifi and mobile of QZModelPolicyControlNetModel.
const ModelClass& QZModelBaseAppPolicyNet::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyNet>("QZModelBaseAppPolicyNet", nullptr, {
            modelProperty("m_switch", &QZModelBaseAppPolicyNet::m_switch),
            modelProperty("mobile", &QZModelBaseAppPolicyNet::mobile),
            modelProperty("w_switch", &QZModelBaseAppPolicyNet::w_switch),
            modelProperty("wifi", &QZModelBaseAppPolicyNet::wifi),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyNet);

// A single number key, 1 in both templates.
const ModelClass& QZModelBaseAppPolicyPhone::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyPhone>("QZModelBaseAppPolicyPhone", nullptr, {
            modelProperty("number", &QZModelBaseAppPolicyPhone::number),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyPhone);

// The templates' protect section carries only record, 2 in both, and no ctl, so a model built from
// a template gets nothing for ctl.
const ModelClass& QZModelBaseAppPolicyProtect::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyProtect>("QZModelBaseAppPolicyProtect", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyProtect::ctl),
            modelProperty("record", &QZModelBaseAppPolicyProtect::record),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyProtect);

// The same act shape appears under range_time and range_zone; in both templates dft and on are 1
// and out is 2.
const ModelClass& QZModelBaseAppPolicyRangeTimeAct::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyRangeTimeAct>("QZModelBaseAppPolicyRangeTimeAct", nullptr, {
            modelProperty("dft", &QZModelBaseAppPolicyRangeTimeAct::dft),
            modelProperty("on", &QZModelBaseAppPolicyRangeTimeAct::on),
            modelProperty("Out", &QZModelBaseAppPolicyRangeTimeAct::Out),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyRangeTimeAct);

// ignore and lst are tagged Array and come as empty lists in both templates; ctl is 1 and act
// takes the keys of the table above.
const ModelClass& QZModelBaseAppPolicyRangeTime::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyRangeTime>("QZModelBaseAppPolicyRangeTime", nullptr, {
            modelProperty("act", &QZModelBaseAppPolicyRangeTime::act),
            modelProperty("ctl", &QZModelBaseAppPolicyRangeTime::ctl),
            modelProperty("ignore", &QZModelBaseAppPolicyRangeTime::ignore, PropertyType::Array),
            modelProperty("lst", &QZModelBaseAppPolicyRangeTime::lst, PropertyType::Array),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyRangeTime);

// Like range_time but without ignore; lst is tagged Array and is an empty list in both templates.
const ModelClass& QZModelBaseAppPolicyRangeZone::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyRangeZone>("QZModelBaseAppPolicyRangeZone", nullptr, {
            modelProperty("act", &QZModelBaseAppPolicyRangeZone::act),
            modelProperty("ctl", &QZModelBaseAppPolicyRangeZone::ctl),
            modelProperty("lst", &QZModelBaseAppPolicyRangeZone::lst, PropertyType::Array),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyRangeZone);

// ctl 1 and share_flag 5 in both templates.
const ModelClass& QZModelBaseAppPolicyShare::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyShare>("QZModelBaseAppPolicyShare", nullptr, {
            modelProperty("ctl", &QZModelBaseAppPolicyShare::ctl),
            modelProperty("share_flag", &QZModelBaseAppPolicyShare::share_flag),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyShare);

// query, send and update are 1 in both templates.
const ModelClass& QZModelBaseAppPolicySMS::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicySMS>("QZModelBaseAppPolicySMS", nullptr, {
            modelProperty("query", &QZModelBaseAppPolicySMS::query),
            modelProperty("send", &QZModelBaseAppPolicySMS::send),
            modelProperty("update", &QZModelBaseAppPolicySMS::update),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicySMS);

// airdrop and open go from 2 in all-on to 1 in all-off; share stays 1.
const ModelClass& QZModelBaseAppPolicyThird::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyThird>("QZModelBaseAppPolicyThird", nullptr, {
            modelProperty("airdrop", &QZModelBaseAppPolicyThird::airdrop),
            modelProperty("open", &QZModelBaseAppPolicyThird::open),
            modelProperty("share", &QZModelBaseAppPolicyThird::share),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyThird);

// ctl is 2 in all-on and 1 in all-off; acctype stays the number 2, while ip, port and type arrive
// as texts.
const ModelClass& QZModelBaseAppPolicyVPN::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyVPN>("QZModelBaseAppPolicyVPN", nullptr, {
            modelProperty("acctype", &QZModelBaseAppPolicyVPN::acctype),
            modelProperty("ctl", &QZModelBaseAppPolicyVPN::ctl),
            modelProperty("ip", &QZModelBaseAppPolicyVPN::ip),
            modelProperty("port", &QZModelBaseAppPolicyVPN::port),
            modelProperty("type", &QZModelBaseAppPolicyVPN::type),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyVPN);

// Every value here comes as a JSON text in the templates, numeric ones included, such as rd "350"
// and fsize "20"; QZModel reads such decimal texts into number fields as well, so "350" becomes
// 350.
const ModelClass& QZModelBaseAppPolicyWatermarkAct::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyWatermarkAct>("QZModelBaseAppPolicyWatermarkAct", nullptr, {
            modelProperty("fcolor", &QZModelBaseAppPolicyWatermarkAct::fcolor),
            modelProperty("fecolor", &QZModelBaseAppPolicyWatermarkAct::fecolor),
            modelProperty("fesize", &QZModelBaseAppPolicyWatermarkAct::fesize),
            modelProperty("fsize", &QZModelBaseAppPolicyWatermarkAct::fsize),
            modelProperty("rd", &QZModelBaseAppPolicyWatermarkAct::rd),
            modelProperty("showtime", &QZModelBaseAppPolicyWatermarkAct::showtime),
            modelProperty("text", &QZModelBaseAppPolicyWatermarkAct::text),
            modelProperty("type", &QZModelBaseAppPolicyWatermarkAct::type),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyWatermarkAct);

// act takes the keys of the table above and holds the same values in both templates; only ctl
// changes, 2 in all-on and 1 in all-off.
const ModelClass& QZModelBaseAppPolicyWatermark::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyWatermark>("QZModelBaseAppPolicyWatermark", nullptr, {
            modelProperty("act", &QZModelBaseAppPolicyWatermark::act),
            modelProperty("ctl", &QZModelBaseAppPolicyWatermark::ctl),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyWatermark);

// urlbw and urlrcd are 1 in both templates.
const ModelClass& QZModelBaseAppPolicyWeb::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyWeb>("QZModelBaseAppPolicyWeb", nullptr, {
            modelProperty("urlbw", &QZModelBaseAppPolicyWeb::urlbw),
            modelProperty("urlrcd", &QZModelBaseAppPolicyWeb::urlrcd),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyWeb);

// record stays 1 in both templates and shots goes from 2 in all-on to 1 in all-off. Unlike
// QZModelPolicyControlWindowModel, this section has no ctl key.
const ModelClass& QZModelBaseAppPolicyWindow::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyWindow>("QZModelBaseAppPolicyWindow", nullptr, {
            modelProperty("record", &QZModelBaseAppPolicyWindow::record),
            modelProperty("shots", &QZModelBaseAppPolicyWindow::shots),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyWindow);

// Forty keys: the 39 sections of the app-permission templates plus act, which neither template
// carries, so a model built from a template leaves act without a value. The object returned by
// QZAppPermissionDocument::permission has these keys, and QZModel ignores any key this table does
// not list.
const ModelClass& QZModelBaseAppPolicyPermission::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyPermission>("QZModelBaseAppPolicyPermission", nullptr, {
            modelProperty("applock", &QZModelBaseAppPolicyPermission::applock),
            modelProperty("audio", &QZModelBaseAppPolicyPermission::audio),
            modelProperty("autostart", &QZModelBaseAppPolicyPermission::autostart),
            modelProperty("backup", &QZModelBaseAppPolicyPermission::backup),
            modelProperty("bg_run", &QZModelBaseAppPolicyPermission::bg_run),
            modelProperty("bluetooth", &QZModelBaseAppPolicyPermission::bluetooth),
            modelProperty("bookmark", &QZModelBaseAppPolicyPermission::bookmark),
            modelProperty("call", &QZModelBaseAppPolicyPermission::call),
            modelProperty("act", &QZModelBaseAppPolicyPermission::act),
            modelProperty("call_logs", &QZModelBaseAppPolicyPermission::call_logs),
            modelProperty("camera", &QZModelBaseAppPolicyPermission::camera),
            modelProperty("clipboard", &QZModelBaseAppPolicyPermission::clipboard),
            modelProperty("config", &QZModelBaseAppPolicyPermission::config),
            modelProperty("contacts", &QZModelBaseAppPolicyPermission::contacts),
            modelProperty("doc", &QZModelBaseAppPolicyPermission::doc),
            modelProperty("file", &QZModelBaseAppPolicyPermission::file),
            modelProperty("gateway", &QZModelBaseAppPolicyPermission::gateway),
            modelProperty("input", &QZModelBaseAppPolicyPermission::input),
            modelProperty("install", &QZModelBaseAppPolicyPermission::install),
            modelProperty("launch", &QZModelBaseAppPolicyPermission::launch),
            modelProperty("location", &QZModelBaseAppPolicyPermission::location),
            modelProperty("media_res", &QZModelBaseAppPolicyPermission::media_res),
            modelProperty("net", &QZModelBaseAppPolicyPermission::net),
            modelProperty("no_trace", &QZModelBaseAppPolicyPermission::no_trace),
            modelProperty("notification", &QZModelBaseAppPolicyPermission::notification),
            modelProperty("phone", &QZModelBaseAppPolicyPermission::phone),
            modelProperty("print", &QZModelBaseAppPolicyPermission::print),
            modelProperty("protect", &QZModelBaseAppPolicyPermission::protect),
            modelProperty("range_time", &QZModelBaseAppPolicyPermission::range_time),
            modelProperty("range_zone", &QZModelBaseAppPolicyPermission::range_zone),
            modelProperty("sensor", &QZModelBaseAppPolicyPermission::sensor),
            modelProperty("share", &QZModelBaseAppPolicyPermission::share),
            modelProperty("shortcut", &QZModelBaseAppPolicyPermission::shortcut),
            modelProperty("sms", &QZModelBaseAppPolicyPermission::sms),
            modelProperty("sso", &QZModelBaseAppPolicyPermission::sso),
            modelProperty("third", &QZModelBaseAppPolicyPermission::third),
            modelProperty("vpn", &QZModelBaseAppPolicyPermission::vpn),
            modelProperty("watermark", &QZModelBaseAppPolicyPermission::watermark),
            modelProperty("web", &QZModelBaseAppPolicyPermission::web),
            modelProperty("window", &QZModelBaseAppPolicyPermission::window),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyPermission);

// The pkg of the app object, found at content.app.pkg in an app-permission document.
const ModelClass& QZModelBaseAppPolicyContentApp::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyContentApp>("QZModelBaseAppPolicyContentApp", nullptr, {
            modelProperty("pkg", &QZModelBaseAppPolicyContentApp::pkg),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyContentApp);

// In the templates ver arrives as the number 1 and desc as the text "app-permission"; app and
// permission take the keys of the two tables above.
const ModelClass& QZModelBaseAppPolicyContent::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicyContent>("QZModelBaseAppPolicyContent", nullptr, {
            modelProperty("app", &QZModelBaseAppPolicyContent::app),
            modelProperty("desc", &QZModelBaseAppPolicyContent::desc),
            modelProperty("permission", &QZModelBaseAppPolicyContent::permission),
            modelProperty("ver", &QZModelBaseAppPolicyContent::ver),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicyContent);

// The root of a whole decoded app-permission document, as QZAppPermissionDocument::decode returns
// it. Only content is taken, so any other top-level key is ignored.
const ModelClass& QZModelBaseAppPolicy::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelBaseAppPolicy>("QZModelBaseAppPolicy", nullptr, {
            modelProperty("content", &QZModelBaseAppPolicy::content),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelBaseAppPolicy);

// The same single ctl key as QZModelBaseAppPolicyControlModel, but kept as a class of the
// policy-control family.
const ModelClass& QZModelPolicyControlModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlModel>("QZModelPolicyControlModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlModel::ctl),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlModel);

// Adds gesture and finger_print to ctl; the app-permission applock section has act and ctl
// instead.
const ModelClass& QZModelPolicyControlAppLockModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlAppLockModel>("QZModelPolicyControlAppLockModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlAppLockModel::ctl),
            modelProperty("gesture", &QZModelPolicyControlAppLockModel::gesture),
            modelProperty("finger_print", &QZModelPolicyControlAppLockModel::finger_print),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlAppLockModel);

// ctl, shots and record: the two keys of the app-permission window section plus a ctl of its own.
const ModelClass& QZModelPolicyControlWindowModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlWindowModel>("QZModelPolicyControlWindowModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlWindowModel::ctl),
            modelProperty("shots", &QZModelPolicyControlWindowModel::shots),
            modelProperty("record", &QZModelPolicyControlWindowModel::record),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlWindowModel);

// The same keys as QZModelBaseAppPolicyClipboard, ctl and flag.
const ModelClass& QZModelPolicyControlClipboardModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlClipboardModel>("QZModelPolicyControlClipboardModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlClipboardModel::ctl),
            modelProperty("flag", &QZModelPolicyControlClipboardModel::flag),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlClipboardModel);

// Thirteen keys, ctl plus twelve others; several of them, such as sms, print, camera, audio and
// location, share names with app-permission sections.
const ModelClass& QZModelPolicyControlDataProtectModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlDataProtectModel>("QZModelPolicyControlDataProtectModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlDataProtectModel::ctl),
            modelProperty("system_app", &QZModelPolicyControlDataProtectModel::system_app),
            modelProperty("other_app", &QZModelPolicyControlDataProtectModel::other_app),
            modelProperty("safe_app", &QZModelPolicyControlDataProtectModel::safe_app),
            modelProperty("airdrop", &QZModelPolicyControlDataProtectModel::airdrop),
            modelProperty("sms", &QZModelPolicyControlDataProtectModel::sms),
            modelProperty("bluetooth", &QZModelPolicyControlDataProtectModel::bluetooth),
            modelProperty("print", &QZModelPolicyControlDataProtectModel::print),
            modelProperty("media_res", &QZModelPolicyControlDataProtectModel::media_res),
            modelProperty("camera", &QZModelPolicyControlDataProtectModel::camera),
            modelProperty("audio", &QZModelPolicyControlDataProtectModel::audio),
            modelProperty("location", &QZModelPolicyControlDataProtectModel::location),
            modelProperty("mail", &QZModelPolicyControlDataProtectModel::mail),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlDataProtectModel);

// Three keys, without the w_switch and m_switch of QZModelBaseAppPolicyNet.
const ModelClass& QZModelPolicyControlNetModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlNetModel>("QZModelPolicyControlNetModel", nullptr, {
            modelProperty("ctl", &QZModelPolicyControlNetModel::ctl),
            modelProperty("wifi", &QZModelPolicyControlNetModel::wifi),
            modelProperty("mobile", &QZModelPolicyControlNetModel::mobile),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlNetModel);

// Nine sections in one config object. All of them except data_protect share names with
// app-permission sections, for example watermark, file, vpn and no_trace.
const ModelClass& QZModelPolicyControlConfigModel::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControlConfigModel>("QZModelPolicyControlConfigModel", nullptr, {
            modelProperty("watermark", &QZModelPolicyControlConfigModel::watermark),
            modelProperty("applock", &QZModelPolicyControlConfigModel::applock),
            modelProperty("window", &QZModelPolicyControlConfigModel::window),
            modelProperty("clipboard", &QZModelPolicyControlConfigModel::clipboard),
            modelProperty("file", &QZModelPolicyControlConfigModel::file),
            modelProperty("vpn", &QZModelPolicyControlConfigModel::vpn),
            modelProperty("data_protect", &QZModelPolicyControlConfigModel::data_protect),
            modelProperty("net", &QZModelPolicyControlConfigModel::net),
            modelProperty("no_trace", &QZModelPolicyControlConfigModel::no_trace),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControlConfigModel);

// The root of the policy-control layout: config, level, pkg and version sit side by side at the
// top, so pkg and version are read here rather than from content.app.pkg and ver as in
// QZModelBaseAppPolicy.
const ModelClass& QZModelPolicyControl::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelPolicyControl>("QZModelPolicyControl", nullptr, {
            modelProperty("config", &QZModelPolicyControl::config),
            modelProperty("level", &QZModelPolicyControl::level),
            modelProperty("pkg", &QZModelPolicyControl::pkg),
            modelProperty("version", &QZModelPolicyControl::version),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelPolicyControl);
