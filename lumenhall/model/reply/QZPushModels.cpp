/*
 * Builds each push model's class description on first call and registers both by name when the
 * program starts.
 */
#include "model/reply/QZPushModels.h"

#include "model/reflection/ModelRegistry.h"

const ModelClass& QZModelAPNSMsg::reflection() {
    // pkg holds a foundation::Value, so its kind is given explicitly; only an array or nothing
    // fits it.
    static const ModelClass cls = ModelClass::make<QZModelAPNSMsg>("QZModelAPNSMsg", nullptr, {
        modelProperty("code", &QZModelAPNSMsg::code),
        modelProperty("des", &QZModelAPNSMsg::des),
        modelProperty("pkg", &QZModelAPNSMsg::pkg, PropertyType::Array),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAPNSMsg);

const ModelClass& QZModelAPNS::reflection() {
    static const ModelClass cls = ModelClass::make<QZModelAPNS>("QZModelAPNS", nullptr, {
        modelProperty("msg", &QZModelAPNS::msg),
        modelProperty("seqNo", &QZModelAPNS::seqNo),
        modelProperty("sessionItemId", &QZModelAPNS::sessionItemId),
        modelProperty("messageItemId", &QZModelAPNS::messageItemId),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAPNS);
