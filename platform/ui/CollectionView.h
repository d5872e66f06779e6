#pragma once

// ui::CollectionView: items in sections placed by a flow layout (lines of
// items across the scroll direction, justified between the section insets),
// cells made from registered makers and reused by identifier, selection by
// tap. reloadData may be called from inside a callback, as for tables (see
// ItemListView).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ItemListView.h"

namespace ui {

class CollectionView;

enum class ScrollDirection { Vertical, Horizontal };

struct CollectionViewFlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& view) { return 1; }
    virtual long numberOfItemsInSection(CollectionView& view, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                       const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // nullopt: the layout's item size.
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
    virtual void willDisplayCell(CollectionView& view, CollectionViewCell& cell, const IndexPath& indexPath) {}
};

class CollectionView : public ItemListViewOf<CollectionViewCell> {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    explicit CollectionView(const Rect& frame = {}, CollectionViewFlowLayout layout = {});

    const CollectionViewFlowLayout& layout() const { return layout_; }
    void setLayout(CollectionViewFlowLayout layout);
    std::weak_ptr<CollectionViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
    std::weak_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_; }
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
    // allowsSelection, allowsMultipleSelection, reloadData, loadCount: ItemListView.

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A registered class name of the ClassRegistry (a CollectionViewCell subclass).
    void registerCellClass(const std::string& className, const std::string& reuseIdentifier);
    // A waiting cell, else a new one from the registered maker (nullptr, logged, when none).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);

    void reloadItems(const std::vector<IndexPath>&) { reloadData(); }
    long numberOfSections();
    long numberOfItemsInSection(long section);
    // The frame of an item in content coordinates (empty for an unknown item).
    Rect frameForItemAtIndexPath(const IndexPath& indexPath);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();

    // Selection from code (no delegate calls).
    void selectItemAtIndexPath(const IndexPath& indexPath);
    void deselectItemAtIndexPath(const IndexPath& indexPath);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return selectedItems(); }
    // Selection as a tap makes it (delegate calls included).
    void userSelectItemAtIndexPath(const IndexPath& indexPath);

    void describe(std::vector<std::string>& out) const override;

private:
    // The flow layout.
    Size loadItems() override;
    bool isValidItem(const IndexPath& ip) const override;
    Rect frameOfItem(const IndexPath& ip) const override { return frames_[ip.section][ip.row]; }
    void tileItems(const Rect& visible) override;
    std::shared_ptr<View> cellForItem(const IndexPath& ip) override;
    std::optional<IndexPath> itemAtPoint(Point p) override { return indexPathForItemAtPoint(p); }
    void willDisplayItemCell(View& cell, const IndexPath& ip) override;
    std::optional<IndexPath> willSelectItem(const IndexPath& ip) override;
    void didSelectItem(const IndexPath& ip) override;
    void didDeselectItem(const IndexPath& ip) override;

    CollectionViewFlowLayout layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::vector<std::vector<Rect>> frames_;  // per section, per item
};

}  // namespace ui
