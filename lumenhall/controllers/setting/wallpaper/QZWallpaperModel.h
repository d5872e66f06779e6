#pragma once

// The twelve built-in wallpapers (titles and image names, in catalogue
// order) and the signed-in user's choice, which the settings store keeps per
// user as the image name. A user with no choice gets "bizhi5" (index 5),
// stored for that user by the first reader; with no signed-in user nothing is
// stored and index 5 answers. A stored name the catalogue lacks answers
// kNotFound, which lies past every index. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

class QZWallpaperModel {
public:
    static constexpr long kNotFound = 0x7fffffffL;

    // The localised titles, in the current language on every call.
    static std::vector<std::string> titleArray();
    static const std::vector<std::string>& imgNameArray();
    // The chosen index (see above).
    static long seletedItem();
    // The chosen title; the default wallpaper's title past the catalogue.
    static std::string seletedImgTitleName();
    // The chosen image name; "rynbg" past the catalogue.
    static std::string seletedImgName();
    // Stores the image name at `index` as the user's choice; an index outside
    // the catalogue stores nothing.
    static void seletedWallpaperAtIndex(long index);
};
