#pragma once

// The chosen wallpaper. Until the wallpaper settings exist there is one
// wallpaper, "rynbg" (an image of the bundle).

#include <string>

class QZWallpaperModel {
public:
    // The image name of the chosen wallpaper; "rynbg" when the stored choice
    // lies outside the wallpaper list.
    static std::string seletedImgName();
    // The title of the chosen wallpaper, localised; the default wallpaper's
    // title ("QZWallpaperViewController_wallpaper_default") while the one
    // wallpaper is all there is.
    static std::string seletedImgTitleName();
};
