#pragma once

// The wallpaper chooser: a three-column grid of the catalogue's thumbnails
// (the chosen one ticked) above the confirm button. A tap moves the tick and
// stores nothing; the button stores the ticked wallpaper, tells the delegate
// (didChangeWallpaper, when it takes that message), shows a short notice and
// goes back. Confirming the wallpaper chosen on entry does nothing, and the
// screen stays. Leaving with the back button stores nothing.
//
// Registered as "QZWallpaperViewController" with the property "delegate"
// (held weakly). Ids: mainCollectionView, sureButton. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/ui/CollectionView.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class QZWallpaperViewController : public QZViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "wallpaperCellIdentifier";

    static void registerClass();

    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = delegate; }
    const std::shared_ptr<ui::CollectionView>& mainCollectionView() const { return mainCollectionView_; }
    const std::shared_ptr<ui::Button>& sureButton() const { return sureButton_; }
    long previousItem() const { return previousItem_; }
    long selectedItem() const { return selectedItem_; }

    void viewDidLoad() override;

    long numberOfSectionsInCollectionView(ui::CollectionView& view) override;
    long numberOfItemsInSection(ui::CollectionView& view, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    void handleSureAction(ui::Control& sender);

private:
    std::shared_ptr<ui::CollectionView> mainCollectionView_;
    std::shared_ptr<ui::Button> sureButton_;
    std::weak_ptr<ui::Object> delegate_;
    std::vector<std::string> dataArray_;
    std::vector<std::string> imgNameArray_;
    long previousItem_ = 0;
    long selectedItem_ = 0;
};
