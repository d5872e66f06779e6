/*
 * Runs the shared machinery of list-like views: loading items through the subclass, keeping one
 * cell per item in view, recycling cells by reuse identifier, and tracking selection and touches.
 * reloadData only marks the view stale. ensureLoaded then alternates load and tile until no
 * further reload is asked for, capped at kMaxReloadPasses. load hands every visible cell back to
 * the pool before loadItems runs. tile drops cells whose items left the bounds, lets tileItems
 * call placeItem for each item, then drops whatever was not placed. The loading_ and tiling_ flags
 * keep these passes from nesting.
 */
#include "platform/ui/ItemListView.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Touch.h"

namespace ui {

ItemListView::ItemListView(const Rect& frame, Names names) : ScrollView(frame), names_(names) {}

// ---- reuse queue -------------------------------------------------------------------

void ItemListView::registerCellMaker(const std::string& reuseIdentifier, CellMaker make) {
    makers_[reuseIdentifier] = std::move(make);
}

std::shared_ptr<Object> ItemListView::createRegisteredObject(const std::string& className) {
    return ClassRegistry::shared().create(className);
}

// Takes the most recently pooled cell and prepares it before handing it out, so every cell from
// the pool has had prepareCellForReuse called; a missing or empty queue yields nullptr.
std::shared_ptr<View> ItemListView::dequeueWaitingCell(const std::string& reuseIdentifier) {
    auto it = reusePool_.find(reuseIdentifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    prepareCellForReuse(*cell);
    return cell;
}

// The maker is consulted only when no cell is waiting for this identifier, and the maker itself
// may still return nullptr.
std::shared_ptr<View> ItemListView::dequeueCell(const std::string& reuseIdentifier) {
    if (auto cell = dequeueWaitingCell(reuseIdentifier)) return cell;
    auto it = makers_.find(reuseIdentifier);
    if (it == makers_.end()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "no " + std::string(names_.cell) + " registered for " + reuseIdentifier);
        return nullptr;
    }
    return it->second(reuseIdentifier);
}

void ItemListView::enqueueCell(const std::shared_ptr<View>& cell) {
    // Selection and highlight are reset before pooling so a reused cell never shows another item's
    // state; a cell with an empty identifier leaves the view but is not kept in any queue.
    cell->removeFromSuperview();
    setCellSelected(*cell, false, false);
    setCellHighlighted(*cell, false);
    const auto& id = reuseIdentifierOfCell(*cell);
    if (!id.empty()) reusePool_[id].push_back(cell);
}

// The cell is already out of the view and in the queue when the delegate hears it stopped
// displaying.
void ItemListView::endDisplaying(const IndexPath& indexPath, const std::shared_ptr<View>& cell) {
    enqueueCell(cell);
    didEndDisplayingItemCell(*cell, indexPath);
}

// ---- loading -------------------------------------------------------------------

void ItemListView::reloadData() {
    // A reload cannot restart a running pass; the flag is served by the loop in ensureLoaded, or
    // by the second call in layoutSubviews.
    if (loading_ || tiling_) {
        reloadRequested_ = true;
        return;
    }
    // Only marks the data stale; the work happens at the next layout or at the next query that
    // calls ensureLoaded.
    loaded_ = false;
    setNeedsLayout();
}

void ItemListView::ensureLoaded() {
    if (loading_ || tiling_) return;
    // A strong reference keeps the view alive while load and tile call out to the data source and
    // delegate.
    auto keep = sharedAs<ItemListView>();
    int passes = 0;
    // Each pass clears the flag first, so a source that reloads once inside loadItems gets one
    // extra pass; passes++ < 8 allows passes 0 to 7, at most eight load and tile pairs.
    while ((!loaded_ || reloadRequested_) && passes++ < kMaxReloadPasses) {
        reloadRequested_ = false;
        load();
        tile();
    }
    // Still set here means a reload was asked for during the last allowed pass; it is dropped so
    // the next call does not loop again.
    if (reloadRequested_) {
        PLATFORM_LOG(foundation::LogLevel::Warning, std::string(names_.view) + " reloads itself on every load; stopped after " + std::to_string(kMaxReloadPasses));
        reloadRequested_ = false;
    }
}

void ItemListView::load() {
    loading_ = true;
    ++loadCount_;
    // The cells are released from a detached map, so visible_ is already empty when delegate
    // callbacks run and the loop is not disturbed by them.
    for (auto& [ip, cell] : std::exchange(visible_, {})) endDisplaying(ip, cell);
    Size content = loadItems();
    // Selected index paths the new data no longer has are dropped; those still valid stay selected
    // across the reload.
    std::erase_if(selected_, [this](const IndexPath& ip) { return !isValidItem(ip); });
    setContentSize(content);
    loaded_ = true;
    loading_ = false;
}

bool ItemListView::isFrameInView(const Rect& r, const Rect& b) const {
    // Strict comparisons, so a frame that only touches an edge is out: a frame from y 0 to 44 is
    // not in view of bounds starting at y 44.
    return r.maxX() > b.minX() && r.minX() < b.maxX() && r.maxY() > b.minY() && r.minY() < b.maxY() && !r.isEmpty();
}

void ItemListView::tile() {
    if (tiling_ || !loaded_) return;
    tiling_ = true;
    auto keep = sharedAs<ItemListView>();
    // Fixed for the whole pass so every placeItem called back from tileItems tests against the
    // same rectangle.
    tileBounds_ = bounds();
    // Cells of items that left the view go back for reuse first.
    releaseCellsUnless([this](const IndexPath& ip) { return isValidItem(ip) && isFrameInView(frameOfItem(ip), tileBounds_); });
    // Emptied before tileItems fills it, so the second release keeps only what this pass placed.
    placed_.clear();
    tileItems(tileBounds_);
    // Whatever the pass did not place (no data source to walk) goes too.
    releaseCellsUnless([this](const IndexPath& ip) { return placed_.count(ip) > 0; });
    placed_.clear();
    tiling_ = false;
}

void ItemListView::releaseCellsUnless(const std::function<bool(const IndexPath&)>& keep) {
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (keep(it->first)) {
            ++it;
            continue;
        }
        // The entry is copied out and erased before endDisplaying, and erase yields the next
        // iterator, so the loop goes on from a valid position.
        auto [ip, cell] = *it;
        it = visible_.erase(it);
        endDisplaying(ip, cell);
    }
}

void ItemListView::placeItem(const IndexPath& ip, const Rect& frame) {
    // Frames outside the pass's rectangle are skipped without creating a cell; their old cells go
    // in the second release.
    if (!isFrameInView(frame, tileBounds_)) return;
    auto it = visible_.find(ip);
    bool fresh = it == visible_.end();
    // An item already in view keeps its cell; only a new item asks the data source.
    std::shared_ptr<View> cell = fresh ? cellForItem(ip) : it->second;
    if (!cell) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "data source gave no cell for " + std::string(names_.item) + " " + ip.description());
        return;
    }
    if (fresh) visible_[ip] = cell;
    placed_.insert(ip);
    cell->setFrame(frame);
    // Inserted at the back only when not already a subview, so moving a visible cell does not
    // reorder it.
    if (cell->superview().get() != this) insertSubview(cell, 0);
    // Selection is re-applied on every pass, without animation, since the cell may have been
    // reused or the selection changed.
    setCellSelected(*cell, isItemSelected(ip), false);
    if (fresh) willDisplayItemCell(*cell, ip);
}

void ItemListView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    tile();
    // A reload asked for by a callback during the tile above is served here rather than waiting
    // for another layout.
    if (reloadRequested_) ensureLoaded();
}

void ItemListView::contentOffsetDidChange() {
    // Before the first load there is nothing to tile.
    if (loaded_) tile();
}

// ---- cells in view -------------------------------------------------------------------

std::shared_ptr<View> ItemListView::visibleCell(const IndexPath& ip) {
    // Loads first when stale, so the answer is for the current data.
    ensureLoaded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> ItemListView::indexPathOfVisibleCell(const View& cell) {
    // Linear search by pointer identity over the visible cells.
    ensureLoaded();
    for (auto& [ip, c] : visible_)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::vector<std::shared_ptr<View>> ItemListView::visibleCellViews() {
    ensureLoaded();
    std::vector<std::shared_ptr<View>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> ItemListView::visibleIndexPaths() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

// ---- selection -------------------------------------------------------------------

bool ItemListView::isItemSelected(const IndexPath& ip) const {
    // Linear search; the selection is kept in the order items were selected.
    return std::find(selected_.begin(), selected_.end(), ip) != selected_.end();
}

void ItemListView::selectItem(const IndexPath& ip, bool animated) {
    ensureLoaded();
    if (!isValidItem(ip)) return;
    if (!allowsMultiple_) {
        // A copy, because deselectItem erases from selected_ while the loop runs.
        auto old = selected_;
        for (auto& s : old)
            if (s != ip) deselectItem(s, animated);
    }
    if (!isItemSelected(ip)) selected_.push_back(ip);
    if (auto c = visibleCell(ip)) setCellSelected(*c, true, animated);
}

void ItemListView::deselectItem(const IndexPath& ip, bool animated) {
    // No load and no validity check; an item not selected only has its visible cell unselected
    // again.
    std::erase(selected_, ip);
    if (auto it = visible_.find(ip); it != visible_.end()) setCellSelected(*it->second, false, animated);
}

void ItemListView::forgetSelectedItem(const IndexPath& ip) { std::erase(selected_, ip); }

// Example in single selection with B selected: tapping A asks willSelectItem(A), deselects B with
// didDeselectItem(B), appends A, then calls didSelectItem(A). Tapping a selected item in single
// selection calls didSelectItem again without deselecting it.
void ItemListView::userSelectItem(const IndexPath& ip) {
    ensureLoaded();
    if (!allowsSelection_ || !isValidItem(ip)) return;
    auto keep = sharedAs<ItemListView>();
    if (allowsMultiple_ && isItemSelected(ip)) {
        deselectItem(ip, false);
        didDeselectItem(ip);
        return;
    }
    // The delegate may redirect the tap to another item or cancel it; the chosen item must still
    // be valid.
    auto target = willSelectItem(ip);
    if (!target || !isValidItem(*target)) return;
    if (!allowsMultiple_) {
        auto old = selected_;
        for (auto& s : old) {
            if (s == *target) continue;
            deselectItem(s, false);
            didDeselectItem(s);
        }
    }
    if (!isItemSelected(*target)) selected_.push_back(*target);
    if (auto c = visibleCell(*target)) setCellSelected(*c, true, false);
    didSelectItem(*target);
}

// ---- touches -------------------------------------------------------------------

void ItemListView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    // Only the first touch counts; a point over no item leaves touched_ empty, so a later
    // touchesEnded does nothing.
    touched_ = itemAtPoint(touches.front()->locationInView(this));
    if (!touched_) return;
    if (auto c = visibleCell(*touched_); c && allowsSelection_ && shouldHighlightItem(*touched_))
        setCellHighlighted(*c, true);
}

void ItemListView::touchesEnded(const TouchSet& touches, const Event&) {
    // Cleared first, so the highlight is removed even when the touch set is empty.
    auto item = std::exchange(touched_, std::nullopt);
    if (!item || touches.empty()) return;
    if (auto c = visibleCell(*item)) setCellHighlighted(*c, false);
    // A tap selects only when lifted over the item it began on; allowsSelection_ is checked inside
    // userSelectItem.
    if (itemAtPoint(touches.front()->locationInView(this)) == item && shouldHighlightItem(*item)) userSelectItem(*item);
}

void ItemListView::touchesCancelled(const TouchSet&, const Event&) {
    auto item = std::exchange(touched_, std::nullopt);
    if (item)
        if (auto c = visibleCell(*item)) setCellHighlighted(*c, false);
}

}  // namespace ui
