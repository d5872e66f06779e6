#pragma once

// ui::ItemListView: what TableView and CollectionView share. Items are
// addressed by index path; the subclass asks its data source and lays the
// items out (loadItems), then walks them in order (tileItems, calling
// placeItem for each). This class runs the loading, keeps a cell for each
// item in view, the reuse queue by identifier, and the selection.
//
// reloadData may be called at any time, also from inside a data source or
// delegate callback: the view then loads again once the running load or
// tiling pass has finished. A source that asks for a reload on every load is
// stopped after kMaxReloadPasses loads in a row, with a log line.
//
// Main run loop only. Callbacks out (data source, delegate) run synchronously;
// the view keeps itself alive across them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class ItemListView : public ScrollView {
public:
    static constexpr int kMaxReloadPasses = 8;

    // The items load again on the next layout or query (inside a load or
    // tiling pass: right after it).
    void reloadData();
    // How many times the view has asked its data source for its items.
    int loadCount() const { return loadCount_; }

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool a) { allowsMultiple_ = a; }

    void layoutSubviews() override;
    // A touch highlights the item's cell; lifted over the same item, it selects it as a tap.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Words for log lines: the view ("table"), an item ("row"), a cell ("cell").
    struct Names {
        const char* view;
        const char* item;
        const char* cell;
    };
    // Makes a cell for a reuse identifier (nullptr when it cannot).
    using CellMaker = std::function<std::shared_ptr<View>(const std::string& reuseIdentifier)>;

    ItemListView(const Rect& frame, Names names);

    // ---- reuse queue
    void registerCellMaker(const std::string& reuseIdentifier, CellMaker make);
    // A cell waiting for reuse (prepared for it), else nullptr.
    std::shared_ptr<View> dequeueWaitingCell(const std::string& reuseIdentifier);
    // A waiting cell, else a new one from the registered maker (nullptr, logged, when none).
    std::shared_ptr<View> dequeueCell(const std::string& reuseIdentifier);
    // Takes the cell out of the view, unselected and unhighlighted, into the queue
    // of its reuse identifier (a cell without one is let go).
    void enqueueCell(const std::shared_ptr<View>& cell);
    // An object of a registered class (for makers of registered cell classes).
    [[nodiscard]] static std::shared_ptr<Object> createRegisteredObject(const std::string& className);

    // ---- loading and cells in view
    // Loads (and tiles) now if the items are stale or a reload was asked for.
    void ensureLoaded();
    void contentOffsetDidChange() override;
    // For tileItems: shows the item's cell at the frame (content coordinates) when
    // the frame is in view; a new cell comes from cellForItem.
    void placeItem(const IndexPath& indexPath, const Rect& frame);
    // The cell shown for an item, nullptr when it is not in view.
    std::shared_ptr<View> visibleCell(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathOfVisibleCell(const View& cell);
    std::vector<std::shared_ptr<View>> visibleCellViews();
    std::vector<IndexPath> visibleIndexPaths();

    // ---- selection
    const std::vector<IndexPath>& selectedItems() const { return selected_; }
    bool isItemSelected(const IndexPath& indexPath) const;
    // From code, no delegate calls: an unknown item is ignored; without multiple
    // selection the others are deselected first.
    void selectItem(const IndexPath& indexPath, bool animated);
    void deselectItem(const IndexPath& indexPath, bool animated);
    // Drops the item from the selection without touching its cell.
    void forgetSelectedItem(const IndexPath& indexPath);
    // As a tap selects: a selected item of a multiple selection is deselected;
    // otherwise willSelectItem picks the item, the others are deselected (unless
    // multiple), then didSelectItem.
    void userSelectItem(const IndexPath& indexPath);

    // ---- what the subclass supplies
    // Asks the data source and lays the items out; returns the content size. Runs
    // inside a load: the cells of the previous load are already back in the queue.
    virtual Size loadItems() = 0;
    virtual bool isValidItem(const IndexPath& indexPath) const = 0;
    // The frame of a valid item in content coordinates.
    virtual Rect frameOfItem(const IndexPath& indexPath) const = 0;
    // Whether an item with this frame shows in the visible rectangle (default: they
    // overlap and the frame is not empty).
    virtual bool isFrameInView(const Rect& frame, const Rect& visible) const;
    // Walks the items in order, calling placeItem for each; `visible` is the
    // rectangle of the pass. Cells not placed in the pass go back to the queue.
    virtual void tileItems(const Rect& visible) = 0;
    // A new cell for an item from the data source (nullptr: none, logged).
    virtual std::shared_ptr<View> cellForItem(const IndexPath& indexPath) = 0;
    virtual std::optional<IndexPath> itemAtPoint(Point p) = 0;
    // The cell class's state.
    virtual const std::string& reuseIdentifierOfCell(const View& cell) const = 0;
    virtual void setCellSelected(View& cell, bool selected, bool animated) = 0;
    virtual void setCellHighlighted(View& cell, bool highlighted) = 0;
    virtual void prepareCellForReuse(View& cell) = 0;
    // The delegate.
    virtual void willDisplayItemCell(View& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingItemCell(View& cell, const IndexPath& indexPath) {}
    virtual bool shouldHighlightItem(const IndexPath& indexPath) { return true; }
    // The item a tap selects instead (nullopt: none).
    virtual std::optional<IndexPath> willSelectItem(const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectItem(const IndexPath& indexPath) {}
    virtual void didDeselectItem(const IndexPath& indexPath) {}

private:
    void load();
    void tile();
    void endDisplaying(const IndexPath& indexPath, const std::shared_ptr<View>& cell);
    // Gives back the cells in view of the items `keep` refuses.
    void releaseCellsUnless(const std::function<bool(const IndexPath&)>& keep);

    Names names_;
    bool allowsSelection_ = true, allowsMultiple_ = false;
    std::map<std::string, CellMaker> makers_;
    std::map<std::string, std::vector<std::shared_ptr<View>>> reusePool_;
    bool loaded_ = false, loading_ = false, tiling_ = false, reloadRequested_ = false;
    int loadCount_ = 0;
    Rect tileBounds_;                // the visible rectangle of the running tiling pass
    std::set<IndexPath> placed_;     // items placed in the running tiling pass
    std::map<IndexPath, std::shared_ptr<View>> visible_;
    std::vector<IndexPath> selected_;
    std::optional<IndexPath> touched_;
};

// The cell-class half of ItemListView for cells of one class: their state,
// typed access, and makers. A cell class that can take its reuse identifier
// (setReuseIdentifier) is given it when its maker makes it.
template <class Cell>
class ItemListViewOf : public ItemListView {
protected:
    using Maker = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;
    using ItemListView::ItemListView;

    void registerMaker(const std::string& reuseIdentifier, Maker make) {
        registerCellMaker(reuseIdentifier, [make = std::move(make)](const std::string& id) -> std::shared_ptr<View> {
            auto cell = make ? make(id) : nullptr;
            if constexpr (requires(Cell& c) { c.setReuseIdentifier(id); }) {
                if (cell) cell->setReuseIdentifier(id);
            }
            return cell;
        });
    }
    // Cells of a class of the ClassRegistry (nullptr when it is no `Cell`).
    void registerClassMaker(const std::string& className, const std::string& reuseIdentifier) {
        registerMaker(reuseIdentifier, [className](const std::string&) {
            return std::dynamic_pointer_cast<Cell>(createRegisteredObject(className));
        });
    }
    std::shared_ptr<Cell> waitingCell(const std::string& reuseIdentifier) {
        return std::static_pointer_cast<Cell>(dequeueWaitingCell(reuseIdentifier));
    }
    std::shared_ptr<Cell> reusableCell(const std::string& reuseIdentifier) {
        return std::static_pointer_cast<Cell>(dequeueCell(reuseIdentifier));
    }
    std::shared_ptr<Cell> cellInView(const IndexPath& indexPath) {
        return std::static_pointer_cast<Cell>(visibleCell(indexPath));
    }
    std::vector<std::shared_ptr<Cell>> cellsInView() {
        std::vector<std::shared_ptr<Cell>> out;
        for (auto& cell : visibleCellViews()) out.push_back(std::static_pointer_cast<Cell>(cell));
        return out;
    }

private:
    // Every cell of this view is a `Cell`: makers and the data source give only those.
    const std::string& reuseIdentifierOfCell(const View& cell) const final {
        return static_cast<const Cell&>(cell).reuseIdentifier();
    }
    void setCellSelected(View& cell, bool selected, bool animated) final {
        auto& c = static_cast<Cell&>(cell);
        if constexpr (requires { c.setSelected(selected, animated); }) c.setSelected(selected, animated);
        else c.setSelected(selected);
    }
    void setCellHighlighted(View& cell, bool highlighted) final { static_cast<Cell&>(cell).setHighlighted(highlighted); }
    void prepareCellForReuse(View& cell) final { static_cast<Cell&>(cell).prepareForReuse(); }
};

}  // namespace ui
