#pragma once

// What the wallpaper chooser tells its opener.
class QZWallpaperViewControllerDelegate {
public:
    virtual ~QZWallpaperViewControllerDelegate() = default;
    // A new wallpaper was confirmed and stored.
    virtual void didChangeWallpaper() = 0;
};
