#include "controllers/setting/wallpaper/QZWallpaperModel.h"

#include "utility/language/QZLanguageUtil.h"

std::string QZWallpaperModel::seletedImgName() { return "rynbg"; }

std::string QZWallpaperModel::seletedImgTitleName() { return QZLocalizedString("QZWallpaperViewController_wallpaper_default"); }
