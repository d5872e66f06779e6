/*
 * Serves the wallpaper catalogue and the stored choice from one static table. Lookups go by image
 * name. seletedItem reads the stored name, writes the default for a signed-in user who has none,
 * and finds the name's index by a linear search of imgNameArray. The title and name getters map
 * that index back to the table and fall back to row 0. seletedWallpaperAtIndex writes a row's
 * image name only for a valid index and a signed-in user.
 */
#include "controllers/setting/wallpaper/QZWallpaperModel.h"

#include <algorithm>

#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

// Row 5 of the table, whose image name is "bizhi5".
constexpr long kFirstChoice = 5;

// Title key and image name of each wallpaper; the names do not follow the index.
struct Wallpaper {
    const char* titleKey;
    const char* imageName;
};
constexpr Wallpaper kCatalogue[] = {
    {"QZWallpaperViewController_wallpaper_default", "rynbg"},
    {"QZWallpaperViewController_wallpaper_silentPlanet", "bizhi1"},
    {"QZWallpaperViewController_wallpaper_sky", "bizhi7"},
    {"QZWallpaperViewController_wallpaper_leaves", "bizhi3"},
    {"QZWallpaperViewController_wallpaper_sea", "bizhi4"},
    {"QZWallpaperViewController_wallpaper_nightshy", "bizhi5"},
    {"QZWallpaperViewController_wallpaper_gradient", "bizhi8"},
    {"QZWallpaperViewController_wallpaper_colorful", "bizhi2"},
    {"QZWallpaperViewController_wallpaper_color", "bizhi6"},
    {"QZWallpaperViewController_wallpaper_Stacking", "bizhi9"},
    {"QZWallpaperViewController_wallpaper_Gully", "bizhi10"},
    {"QZWallpaperViewController_wallpaper_Stereoscopic", "bizhi11"},
};
// The table has 12 rows, and every index check below compares against this count.
constexpr long kCount = static_cast<long>(std::size(kCatalogue));

// A user counts as signed in only when the client user id is present and not empty.
bool signedIn() {
    const auto user = QZLocalPersistenceUtil::sharedInstance().clientUserId();
    return user && !user->empty();
}

}  // namespace

std::vector<std::string> QZWallpaperModel::titleArray() {
    std::vector<std::string> titles;
    for (const auto& w : kCatalogue) titles.push_back(QZLocalizedString(w.titleKey));
    return titles;
}

const std::vector<std::string>& QZWallpaperModel::imgNameArray() {
    // The names are built once on the first call and returned by reference. Titles are rebuilt on
    // every call because they follow the language.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& w : kCatalogue) all.emplace_back(w.imageName);
        return all;
    }();
    return names;
}

long QZWallpaperModel::seletedItem() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto stored = store.wallpaperNameSelected();
    // An empty stored name is treated like no stored name at all.
    if (!stored || stored->empty()) {
        if (signedIn()) store.setWallpaperNameSelected(std::string(kCatalogue[kFirstChoice].imageName));
        return kFirstChoice;
    }
    const auto& names = imgNameArray();
    const auto found = std::find(names.begin(), names.end(), *stored);
    // For example, a stored "bizhi3" is found at index 3. A name missing from the table gives
    // kNotFound, which the getters below treat as past the catalogue.
    return found == names.end() ? kNotFound : static_cast<long>(found - names.begin());
}

std::string QZWallpaperModel::seletedImgTitleName() {
    const long item = seletedItem();
    return QZLocalizedString(item >= 0 && item < kCount ? kCatalogue[item].titleKey : kCatalogue[0].titleKey);
}

std::string QZWallpaperModel::seletedImgName() {
    const long item = seletedItem();
    return item >= 0 && item < kCount ? kCatalogue[item].imageName : "rynbg";
}

void QZWallpaperModel::seletedWallpaperAtIndex(long index) {
    if (index < 0 || index >= kCount || !signedIn()) return;
    QZLocalPersistenceUtil::sharedInstance().setWallpaperNameSelected(std::string(kCatalogue[index].imageName));
}
