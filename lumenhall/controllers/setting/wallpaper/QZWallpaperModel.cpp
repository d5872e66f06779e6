#include "controllers/setting/wallpaper/QZWallpaperModel.h"

std::string QZWallpaperModel::seletedImgName() { return "rynbg"; }
