#pragma once

// The company-wide setting policy: the "vpn" section (VPN and gateway settings)
// and the "WATER" section (watermark settings) that apply to every managed
// application. Every field is optional; all are texts except "url" of "vpn"
// (a list) and "text" of "WATER" (a list of item codes or one text of codes).

#include <memory>
#include <optional>
#include <string>

#include "model/base/QZModel.h"
#include "platform/foundation/Value.h"

class QZModelGlobalSettingPolicyVPNSetModel : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<std::string> acctype;
    std::optional<std::string> auth;
    std::optional<std::string> filter;
    std::optional<std::string> fltdft;
    std::optional<std::string> fltsvr;
    std::optional<std::string> hdkey;
    std::optional<std::string> hdval;
    std::optional<std::string> header;
    std::optional<std::string> ip;
    std::optional<std::string> mode;
    std::optional<std::string> open_vpn;
    std::optional<std::string> password;
    std::optional<std::string> type;
    foundation::Value url;
    std::optional<std::string> username;
    std::optional<std::string> vpn_port;
    std::optional<std::string> vpn_type;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelGlobalSettingPolicyWATERSetModel : public QZModel {
public:
    std::optional<std::string> color;
    std::optional<std::string> fcolor;
    std::optional<std::string> fecolor;
    std::optional<std::string> fesize;
    std::optional<std::string> fsize;
    std::optional<std::string> rd;
    std::optional<std::string> showtime;
    std::optional<std::string> size;
    foundation::Value text;
    std::optional<std::string> transparency;
    std::optional<std::string> type;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};

class QZModelGlobalSettingPolicy : public QZModel {
public:
    std::shared_ptr<QZModelGlobalSettingPolicyVPNSetModel> vpn;
    std::shared_ptr<QZModelGlobalSettingPolicyWATERSetModel> WATER;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
