/*
 * Places collection items with a flow layout and answers ItemListView's hooks for them. loadItems
 * asks the data source for counts and the delegate for sizes. It writes every item's frame, in
 * content coordinates, into frames_ and returns the content size. The public queries call
 * ensureLoaded and then read frames_, so counts, hit tests and placement all come from one
 * computed table. Data source and delegate are weak, locked at each use and skipped when gone. The
 * selection hooks forward to the delegate, which may veto a selection.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace ui {

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ItemListViewOf(frame, {.view = "collection", .item = "item", .cell = "collection cell"}), layout_(layout) {}

// Each setter here ends in reloadData, so frames_ is recomputed for the new layout, data source or
// delegate.
void CollectionView::setLayout(CollectionViewFlowLayout layout) {
    layout_ = layout;
    reloadData();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    // A typed copy is kept for collection calls before the pointer moves into the scroll view's
    // own delegate.
    delegate_ = d;
    ScrollView::setDelegate(std::move(d));
    reloadData();
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    // The maker ignores the identifier it is given; an empty factory yields nullptr.
    registerMaker(reuseIdentifier, [factory = std::move(factory)](const std::string&) { return factory ? factory() : nullptr; });
}

void CollectionView::registerCellClass(const std::string& className, const std::string& reuseIdentifier) {
    registerClassMaker(className, reuseIdentifier);
}

// The index path is not used: reuse depends only on the identifier.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath&) {
    return reusableCell(reuseIdentifier);
}

// The flow layout: items fill lines across the scroll direction; the space
// left in a line goes evenly between its items (a lone item sits at the start).
Size CollectionView::loadItems() {
    // Cleared first, so without a data source there are no sections and the content has zero
    // extent along the scroll direction.
    frames_.clear();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
    const auto& in = layout_.sectionInset;
    // The line length between the insets. Example: a vertical view 320 wide with left and right
    // insets of 10 gives across = 300.
    double across = vertical ? bounds().width() - in.left - in.right : bounds().height() - in.top - in.bottom;
    double along = 0;  // extent along the scroll direction
    double extentAcross = 0;
    if (ds) {
        // Negative counts from the data source are treated as zero.
        long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) {
            long count = std::max(0L, ds->numberOfItemsInSection(*this, s));
            std::vector<Size> sizes;
            for (long i = 0; i < count; ++i)
                sizes.push_back(d ? d->sizeForItemAtIndexPath(*this, {s, i}).value_or(layout_.itemSize) : layout_.itemSize);
            std::vector<Rect> frames(static_cast<std::size_t>(count));
            along += vertical ? in.top : in.left;
            double previousSpacing = layout_.minimumInteritemSpacing;
            std::size_t i = 0;
            // The first item of a line is always taken, even when wider than across, so each line
            // holds at least one item and the loop advances. The 1e-9 tolerance keeps an exact fit
            // on the line despite rounding.
            while (i < sizes.size()) {
                // Gather one line.
                std::size_t first = i;
                double used = 0, lineDepth = 0;
                while (i < sizes.size()) {
                    double w = vertical ? sizes[i].width : sizes[i].height;
                    double extra = i == first ? w : layout_.minimumInteritemSpacing + w;
                    if (i > first && used + extra > across + 1e-9) break;
                    used += extra;
                    lineDepth = std::max(lineDepth, vertical ? sizes[i].height : sizes[i].width);
                    ++i;
                }
                // Example with across 300, minimum spacing 10 and items 80 wide: used grows 80,
                // 170, 260; a fourth would need 350, so the line holds 3. widths is 240, spacing
                // is max(10, 60/2) = 30, and items start at offsets 0, 110 and 220 from the left
                // inset.
                std::size_t n = i - first;
                double widths = 0;
                for (std::size_t k = first; k < i; ++k) widths += vertical ? sizes[k].width : sizes[k].height;
                double spacing = layout_.minimumInteritemSpacing;
                bool lastLine = i == sizes.size();
                if (n > 1) spacing = std::max(spacing, (across - widths) / static_cast<double>(n - 1));
                // The last line of a section with more than one line spaces no wider than the line
                // before it, so a short final row is not spread across the whole width. Example:
                // after a line spaced 30, two 80-wide items would get (300-160)/1 = 140, capped to
                // 30. A lone item keeps the minimum and sits at the start.
                if (lastLine && first > 0 && n > 1) spacing = std::min(spacing, previousSpacing);
                previousSpacing = spacing;
                double pos = vertical ? in.left : in.top;
                for (std::size_t k = first; k < i; ++k) {
                    const auto& sz = sizes[k];
                    double depth = vertical ? sz.height : sz.width;
                    // An item shallower than its line is centred in the line's depth.
                    double offset = (lineDepth - depth) / 2;
                    frames[k] = vertical ? Rect{pos, along + offset, sz.width, sz.height}
                                         : Rect{along + offset, pos, sz.width, sz.height};
                    pos += (vertical ? sz.width : sz.height) + spacing;
                }
                extentAcross = std::max(extentAcross, pos - spacing);
                along += lineDepth;
                // Line spacing goes only between lines; the section insets add to both ends of
                // each section.
                if (i < sizes.size()) along += layout_.minimumLineSpacing;
            }
            along += vertical ? in.bottom : in.right;
            frames_.push_back(std::move(frames));
        }
    }
    // Across the scroll direction the content keeps the bounds' size; along it, the summed lines
    // and insets of all sections.
    return vertical ? Size{bounds().width(), along} : Size{along, bounds().height()};
}

bool CollectionView::isValidItem(const IndexPath& ip) const {
    // frameOfItem indexes frames_ unchecked, so callers check with this first.
    return ip.section >= 0 && ip.section < static_cast<long>(frames_.size()) && ip.row >= 0 &&
           ip.row < static_cast<long>(frames_[ip.section].size());
}

void CollectionView::tileItems(const Rect&) {
    // Every item is placed whatever the visible rect; nothing is placed once the data source is
    // gone.
    if (dataSource_.expired()) return;
    for (long s = 0; s < static_cast<long>(frames_.size()); ++s)
        for (long i = 0; i < static_cast<long>(frames_[s].size()); ++i) placeItem({s, i}, frames_[s][i]);
}

std::shared_ptr<View> CollectionView::cellForItem(const IndexPath& ip) {
    auto ds = dataSource_.lock();
    return ds ? ds->cellForItemAtIndexPath(*this, ip) : nullptr;
}

void CollectionView::willDisplayItemCell(View& cell, const IndexPath& ip) {
    // Cells reach here from cellForItem, whose data source returns CollectionViewCell, which the
    // downcast relies on.
    if (auto d = delegate_.lock()) d->willDisplayCell(*this, static_cast<CollectionViewCell&>(cell), ip);
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(frames_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    // An out-of-range section gives 0 rather than failing.
    return section >= 0 && section < static_cast<long>(frames_.size()) ? static_cast<long>(frames_[section].size()) : 0;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    return isValidItem(ip) ? frameOfItem(ip) : Rect{};
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) { return cellInView(ip); }

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLoaded();
    // A linear scan in section then item order; the first frame containing the point wins.
    for (long s = 0; s < static_cast<long>(frames_.size()); ++s)
        for (long i = 0; i < static_cast<long>(frames_[s].size()); ++i)
            if (frames_[s][i].contains(p)) return IndexPath{s, i};
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    return indexPathOfVisibleCell(cell);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() { return cellsInView(); }

void CollectionView::selectItemAtIndexPath(const IndexPath& ip) { selectItem(ip, false); }

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip) { deselectItem(ip, false); }

void CollectionView::userSelectItemAtIndexPath(const IndexPath& ip) { userSelectItem(ip); }

std::optional<IndexPath> CollectionView::willSelectItem(const IndexPath& ip) {
    auto d = delegate_.lock();
    // A refusing delegate returns nullopt, so the item stays unselected; without a delegate every
    // item may be selected.
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip)) return std::nullopt;
    return ip;
}

void CollectionView::didSelectItem(const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->didSelectItemAtIndexPath(*this, ip);
}

void CollectionView::didDeselectItem(const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->didDeselectItemAtIndexPath(*this, ip);
}

void CollectionView::describe(std::vector<std::string>& out) const {
    // Counts come from frames_ as last loaded, without ensureLoaded, so before the first load this
    // reports zero.
    std::size_t items = 0;
    for (const auto& s : frames_) items += s.size();
    out.push_back("sections=" + std::to_string(frames_.size()) + " items=" + std::to_string(items));
    ScrollView::describe(out);
}

}  // namespace ui
