/*
 * Describes QZSettingMainModel to the reflection layer so that plist dictionaries can fill it; the
 * table is built once, on the first call, and the macro registers the class under that name.
 */
#include "controllers/setting/settingMainVC/QZSettingMainModel.h"

#include "model/reflection/ModelRegistry.h"

const ModelClass& QZSettingMainModel::reflection() {
    // Each key string is the plist key that fills the field beside it. A field left out of this
    // list would never be filled.
    static const ModelClass cls = ModelClass::make<QZSettingMainModel>("QZSettingMainModel", nullptr, {
        modelProperty("imageViewHead", &QZSettingMainModel::imageViewHead),
        modelProperty("imageTextLabel", &QZSettingMainModel::imageTextLabel),
        modelProperty("userName", &QZSettingMainModel::userName),
        modelProperty("apartment", &QZSettingMainModel::apartment),
        modelProperty("position", &QZSettingMainModel::position),
        modelProperty("arrow_btn", &QZSettingMainModel::arrow_btn),
        modelProperty("userRealName", &QZSettingMainModel::userRealName),
        modelProperty("imageViewCell", &QZSettingMainModel::imageViewCell),
        modelProperty("cellLabel", &QZSettingMainModel::cellLabel),
        modelProperty("arrowCell_btn", &QZSettingMainModel::arrowCell_btn),
        modelProperty("labelEdition", &QZSettingMainModel::labelEdition),
        modelProperty("labelCurEdition", &QZSettingMainModel::labelCurEdition),
        modelProperty("labelCheckUpdate", &QZSettingMainModel::labelCheckUpdate),
        modelProperty("logOutLabel", &QZSettingMainModel::logOutLabel),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZSettingMainModel);
