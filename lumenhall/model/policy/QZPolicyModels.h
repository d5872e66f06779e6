/*
 * Two trees of models describe one application's policy: the document tree runs from
 * QZModelBaseAppPolicy through content and permission to one model per permission section, and the
 * control tree runs from QZModelPolicyControl through config to one model per control. Each class
 * pairs a static reflection() with a modelClass() override that returns it, so code holding only a
 * QZModel reaches the concrete class's description. Nested sections are held as shared_ptr to
 * their own model, and two loosely shaped entries stay as raw foundation::Value. Sections that
 * carry only a ctl switch share one small model, and two classes override keyMap to bind a
 * document key to a differently spelled member.
 */
#pragma once

// Models of single applications' policies. The QZModelBaseAppPolicy family maps
// the app-permission document section by section; the QZModelPolicyControl
// family maps the control form (a "config" object instead of "content").
// Every field is optional; leaf values are texts (numbers arrive as their
// decimal text) unless declared as a list or a model.

#include <memory>
#include <optional>
#include <string>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"

// Shape of every permission section that is only a ctl switch; the permission model points
// fourteen sections at it (audio, camera, location, print, sso and others), so a field added here
// appears in all of them at once.
class QZModelBaseAppPolicyControlModel : public QZModel {
public:
    // The switch text; QZPolicyReading::isOn counts it as on only when it converts to 2, and an
    // absent value reads as off.
    std::optional<std::string> ctl;

    // Static description of this class's fields; modelClass forwards to it so a call made through
    // the QZModel base gets the concrete class's description rather than the base's. Every class
    // in this header repeats this same pair, and a new model class needs both.
    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Action part of the applock section; colours, font size and level are kept as document text, so a
// caller converts them itself, for example through QZAppPermissionDocument::intValue as
// QZPolicyReading::value does.
class QZModelBaseAppPolicyAppLockAct : public QZModel {
public:
    std::optional<std::string> bgcolor;
    std::optional<std::string> efcolor;
    std::optional<std::string> eicolor;
    std::optional<std::string> fcolor;
    std::optional<std::string> fsize;
    std::optional<std::string> icolor;
    std::optional<std::string> level;
    std::optional<std::string> text;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// applock section; act is a shared_ptr that is null when no act object was given, so test it
// before reading the colours or text inside.
class QZModelBaseAppPolicyAppLock : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyAppLockAct> act;
    std::optional<std::string> ctl;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyBackUp : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> icloud;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyBgRun : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> time_bg;
    std::optional<std::string> time_lock;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyBlueTooth : public QZModel {
public:
    // Holds the document key "switch", which cannot be a C++ member name because it is a keyword;
    // keyMap below pairs the two spellings so the value still lands here.
    std::optional<std::string> Switch;
    std::optional<std::string> use;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
    // Only this pairing is listed; use stays under its own name.
    KeyMap keyMap() const override { return {{"switch", "Switch"}}; }
};

class QZModelBaseAppPolicyCallLogs : public QZModel {
public:
    std::optional<std::string> query;
    std::optional<std::string> update;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyClipboard : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> flag;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyConfig : public QZModel {
public:
    std::optional<std::string> dbim;
    std::optional<std::string> dbimmd;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyContacts : public QZModel {
public:
    std::optional<std::string> query;
    std::optional<std::string> update;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyDoc : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> dflags;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyFile : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> mode;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyGateway : public QZModel {
public:
    std::optional<std::string> filter;
    std::optional<std::string> fltdft;
    std::optional<std::string> fltsvr;
    std::optional<std::string> hdkey;
    std::optional<std::string> hdval;
    std::optional<std::string> header;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyInput : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> status;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyInstall : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> flag;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Network section; the two switch fields and the wifi and mobile values are separate texts, each
// left empty independently when the document omits it.
class QZModelBaseAppPolicyNet : public QZModel {
public:
    std::optional<std::string> m_switch;
    std::optional<std::string> mobile;
    std::optional<std::string> w_switch;
    std::optional<std::string> wifi;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyPhone : public QZModel {
public:
    std::optional<std::string> number;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyProtect : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> record;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Action part used by both range_time and range_zone, which point their act at this one class, so
// a field added here shows up in both sections. The key "out" is bound to member Out through
// keyMap.
class QZModelBaseAppPolicyRangeTimeAct : public QZModel {
public:
    std::optional<std::string> dft;
    std::optional<std::string> on;
    std::optional<std::string> Out;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
    KeyMap keyMap() const override { return {{"out", "Out"}}; }
};

// Time-range section; its act shares the model above, while ignore and lst are kept as raw Values
// instead of models, so a caller must test their type before reading entries from them.
class QZModelBaseAppPolicyRangeTime : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyRangeTimeAct> act;
    std::optional<std::string> ctl;
    // Raw value, not a model; whatever kind the document gives is what a reader receives here.
    foundation::Value ignore;
    foundation::Value lst;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyRangeZone : public QZModel {
public:
    // Reuses the time-range act model, so a change to that class also changes this section's act.
    std::shared_ptr<QZModelBaseAppPolicyRangeTimeAct> act;
    std::optional<std::string> ctl;
    foundation::Value lst;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyShare : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> share_flag;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicySMS : public QZModel {
public:
    std::optional<std::string> query;
    std::optional<std::string> send;
    std::optional<std::string> update;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyThird : public QZModel {
public:
    std::optional<std::string> airdrop;
    std::optional<std::string> open;
    std::optional<std::string> share;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyVPN : public QZModel {
public:
    std::optional<std::string> acctype;
    std::optional<std::string> ctl;
    std::optional<std::string> ip;
    std::optional<std::string> port;
    std::optional<std::string> type;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Action part of the watermark section; every styling and text value stays a separate optional
// text, so a caller converts sizes or flags itself.
class QZModelBaseAppPolicyWatermarkAct : public QZModel {
public:
    std::optional<std::string> fcolor;
    std::optional<std::string> fecolor;
    std::optional<std::string> fesize;
    std::optional<std::string> fsize;
    std::optional<std::string> rd;
    std::optional<std::string> showtime;
    std::optional<std::string> text;
    std::optional<std::string> type;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// watermark section; act is null when the document has no act object, so check it before use.
class QZModelBaseAppPolicyWatermark : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyWatermarkAct> act;
    std::optional<std::string> ctl;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyWeb : public QZModel {
public:
    std::optional<std::string> urlbw;
    std::optional<std::string> urlrcd;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyWindow : public QZModel {
public:
    std::optional<std::string> record;
    std::optional<std::string> shots;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Model of the "permission" object, with one shared_ptr member per section; each member is null
// when its section is missing, so every access needs a null check. Fourteen simple sections share
// QZModelBaseAppPolicyControlModel, while the rest have their own classes.
class QZModelBaseAppPolicyPermission : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyAppLock> applock;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> audio;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> autostart;
    std::shared_ptr<QZModelBaseAppPolicyBackUp> backup;
    std::shared_ptr<QZModelBaseAppPolicyBgRun> bg_run;
    std::shared_ptr<QZModelBaseAppPolicyBlueTooth> bluetooth;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> bookmark;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> call;
    std::shared_ptr<QZModelBaseAppPolicyWatermarkAct> act;
    std::shared_ptr<QZModelBaseAppPolicyCallLogs> call_logs;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> camera;
    std::shared_ptr<QZModelBaseAppPolicyClipboard> clipboard;
    // Section named config inside permission; it is unrelated to the control form's config object,
    // which uses QZModelPolicyControlConfigModel.
    std::shared_ptr<QZModelBaseAppPolicyConfig> config;
    std::shared_ptr<QZModelBaseAppPolicyContacts> contacts;
    std::shared_ptr<QZModelBaseAppPolicyDoc> doc;
    std::shared_ptr<QZModelBaseAppPolicyFile> file;
    std::shared_ptr<QZModelBaseAppPolicyGateway> gateway;
    std::shared_ptr<QZModelBaseAppPolicyInput> input;
    std::shared_ptr<QZModelBaseAppPolicyInstall> install;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> launch;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> location;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> media_res;
    std::shared_ptr<QZModelBaseAppPolicyNet> net;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> no_trace;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> notification;
    std::shared_ptr<QZModelBaseAppPolicyPhone> phone;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> print;
    std::shared_ptr<QZModelBaseAppPolicyProtect> protect;
    std::shared_ptr<QZModelBaseAppPolicyRangeTime> range_time;
    std::shared_ptr<QZModelBaseAppPolicyRangeZone> range_zone;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> sensor;
    std::shared_ptr<QZModelBaseAppPolicyShare> share;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> shortcut;
    std::shared_ptr<QZModelBaseAppPolicySMS> sms;
    std::shared_ptr<QZModelBaseAppPolicyControlModel> sso;
    std::shared_ptr<QZModelBaseAppPolicyThird> third;
    std::shared_ptr<QZModelBaseAppPolicyVPN> vpn;
    std::shared_ptr<QZModelBaseAppPolicyWatermark> watermark;
    std::shared_ptr<QZModelBaseAppPolicyWeb> web;
    std::shared_ptr<QZModelBaseAppPolicyWindow> window;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelBaseAppPolicyContentApp : public QZModel {
public:
    std::optional<std::string> pkg;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// content object holding app, desc, permission and ver; QZPolicyReading reads permission from the
// raw Value with its own lookups rather than through this model.
class QZModelBaseAppPolicyContent : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyContentApp> app;
    std::optional<std::string> desc;
    std::shared_ptr<QZModelBaseAppPolicyPermission> permission;
    std::optional<std::string> ver;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Root of the document form with content as its only key; QZPolicyReading treats any policy
// holding "content" as this form, even when it also has "config".
class QZModelBaseAppPolicy : public QZModel {
public:
    std::shared_ptr<QZModelBaseAppPolicyContent> content;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Control-form counterpart of the ctl-only section model; the watermark, file, vpn and no_trace
// controls of the config all share it.
class QZModelPolicyControlModel : public QZModel {
public:
    std::optional<std::string> ctl;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// applock control; besides ctl, gesture and finger_print are separate switches, each read on its
// own.
class QZModelPolicyControlAppLockModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> gesture;
    std::optional<std::string> finger_print;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// window control; shots and record are separate switches next to the overall ctl.
class QZModelPolicyControlWindowModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> shots;
    std::optional<std::string> record;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelPolicyControlClipboardModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> flag;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// data_protect control; besides ctl it holds one switch per channel or app group, each a separate
// optional text, and QZPolicyReading::isOn gives false for any that is absent.
class QZModelPolicyControlDataProtectModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> system_app;
    std::optional<std::string> other_app;
    std::optional<std::string> safe_app;
    std::optional<std::string> airdrop;
    std::optional<std::string> sms;
    std::optional<std::string> bluetooth;
    std::optional<std::string> print;
    std::optional<std::string> media_res;
    std::optional<std::string> camera;
    std::optional<std::string> audio;
    std::optional<std::string> location;
    std::optional<std::string> mail;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// net control; ctl plus separate wifi and mobile switches.
class QZModelPolicyControlNetModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> wifi;
    std::optional<std::string> mobile;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// config object of the control form; QZPolicyReading keeps this pointer as its config, so callers
// reach controls as config()->net and so on, each null when that control is not given.
class QZModelPolicyControlConfigModel : public QZModel {
public:
    std::shared_ptr<QZModelPolicyControlModel> watermark;
    std::shared_ptr<QZModelPolicyControlAppLockModel> applock;
    std::shared_ptr<QZModelPolicyControlWindowModel> window;
    std::shared_ptr<QZModelPolicyControlClipboardModel> clipboard;
    std::shared_ptr<QZModelPolicyControlModel> file;
    std::shared_ptr<QZModelPolicyControlModel> vpn;
    std::shared_ptr<QZModelPolicyControlDataProtectModel> data_protect;
    std::shared_ptr<QZModelPolicyControlNetModel> net;
    std::shared_ptr<QZModelPolicyControlModel> no_trace;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

// Root of the control form; QZPolicyReading builds it from the whole policy with
// modelWithDictionary and keeps only config, so level, pkg and version are not carried into the
// reading.
class QZModelPolicyControl : public QZModel {
public:
    std::shared_ptr<QZModelPolicyControlConfigModel> config;
    std::optional<std::string> level;
    std::optional<std::string> pkg;
    std::optional<std::string> version;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
