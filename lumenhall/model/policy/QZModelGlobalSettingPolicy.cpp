/*
 * Declares the JSON field tables of the global setting policy and of its vpn and WATER sections,
 * which QZModel uses to build instances and to write them back out. Each reflection() builds its
 * ModelClass once in a function-local static and returns that same table on every call, and
 * modelClass() hands it to QZModel for every instance. None of these classes overrides keyMap, so
 * each field's JSON key is exactly the name passed to modelProperty.
 */
#include "model/policy/QZModelGlobalSettingPolicy.h"

#include "model/reflection/ModelRegistry.h"

const ModelClass& QZModelGlobalSettingPolicyVPNSetModel::reflection() {
    // Every field but url is an optional text, so under QZModel's rules a number such as "ctl":2
    // is stored as the text "2". url is tagged Array so that it takes a JSON list rather than a
    // text.
    static const ModelClass cls = ModelClass::make<QZModelGlobalSettingPolicyVPNSetModel>("QZModelGlobalSettingPolicyVPNSetModel", nullptr, {
        modelProperty("ctl", &QZModelGlobalSettingPolicyVPNSetModel::ctl),
        modelProperty("acctype", &QZModelGlobalSettingPolicyVPNSetModel::acctype),
        modelProperty("auth", &QZModelGlobalSettingPolicyVPNSetModel::auth),
        modelProperty("filter", &QZModelGlobalSettingPolicyVPNSetModel::filter),
        modelProperty("fltdft", &QZModelGlobalSettingPolicyVPNSetModel::fltdft),
        modelProperty("fltsvr", &QZModelGlobalSettingPolicyVPNSetModel::fltsvr),
        modelProperty("hdkey", &QZModelGlobalSettingPolicyVPNSetModel::hdkey),
        modelProperty("hdval", &QZModelGlobalSettingPolicyVPNSetModel::hdval),
        modelProperty("header", &QZModelGlobalSettingPolicyVPNSetModel::header),
        modelProperty("ip", &QZModelGlobalSettingPolicyVPNSetModel::ip),
        modelProperty("mode", &QZModelGlobalSettingPolicyVPNSetModel::mode),
        modelProperty("open_vpn", &QZModelGlobalSettingPolicyVPNSetModel::open_vpn),
        modelProperty("password", &QZModelGlobalSettingPolicyVPNSetModel::password),
        modelProperty("type", &QZModelGlobalSettingPolicyVPNSetModel::type),
        modelProperty("url", &QZModelGlobalSettingPolicyVPNSetModel::url, PropertyType::Array),
        modelProperty("username", &QZModelGlobalSettingPolicyVPNSetModel::username),
        modelProperty("vpn_port", &QZModelGlobalSettingPolicyVPNSetModel::vpn_port),
        modelProperty("vpn_type", &QZModelGlobalSettingPolicyVPNSetModel::vpn_type),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGlobalSettingPolicyVPNSetModel);

const ModelClass& QZModelGlobalSettingPolicyWATERSetModel::reflection() {
    // text is tagged Any because it may arrive as a list of codes or as one text of codes; the
    // other ten fields are optional texts.
    static const ModelClass cls = ModelClass::make<QZModelGlobalSettingPolicyWATERSetModel>("QZModelGlobalSettingPolicyWATERSetModel", nullptr, {
        modelProperty("color", &QZModelGlobalSettingPolicyWATERSetModel::color),
        modelProperty("fcolor", &QZModelGlobalSettingPolicyWATERSetModel::fcolor),
        modelProperty("fecolor", &QZModelGlobalSettingPolicyWATERSetModel::fecolor),
        modelProperty("fesize", &QZModelGlobalSettingPolicyWATERSetModel::fesize),
        modelProperty("fsize", &QZModelGlobalSettingPolicyWATERSetModel::fsize),
        modelProperty("rd", &QZModelGlobalSettingPolicyWATERSetModel::rd),
        modelProperty("showtime", &QZModelGlobalSettingPolicyWATERSetModel::showtime),
        modelProperty("size", &QZModelGlobalSettingPolicyWATERSetModel::size),
        modelProperty("text", &QZModelGlobalSettingPolicyWATERSetModel::text, PropertyType::Any),
        modelProperty("transparency", &QZModelGlobalSettingPolicyWATERSetModel::transparency),
        modelProperty("type", &QZModelGlobalSettingPolicyWATERSetModel::type),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGlobalSettingPolicyWATERSetModel);

const ModelClass& QZModelGlobalSettingPolicy::reflection() {
    // vpn and WATER are nested models built with the two tables above. The key WATER must be upper
    // case in the JSON too, since the field name is the key. A missing section leaves its pointer
    // null.
    static const ModelClass cls = ModelClass::make<QZModelGlobalSettingPolicy>("QZModelGlobalSettingPolicy", nullptr, {
        modelProperty("vpn", &QZModelGlobalSettingPolicy::vpn),
        modelProperty("WATER", &QZModelGlobalSettingPolicy::WATER),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelGlobalSettingPolicy);
