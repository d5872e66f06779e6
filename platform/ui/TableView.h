#pragma once

// ui::TableView: sections of rows from a data source, with headers and
// footers (titles or views), row heights from the delegate or rowHeight
// (self-sizing rows measure their cells; given an estimate, rows beyond the
// first two screens take it until they come into view), cells made or reused by identifier for the rows in view, and selection by
// tap (willSelect, didSelect, deselecting the previous row unless multiple
// selection). reloadData may be called at any time, also from inside a data
// source or delegate callback: the table then loads again once the running
// load has finished (see ItemListView). A tap that becomes a scroll selects
// nothing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ItemListView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& table) { return 1; }
    virtual long numberOfRowsInSection(TableView& table, long section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& table, long section) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView& table, long section) { return std::nullopt; }
    virtual bool canEditRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return true; }
    virtual void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& indexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // nullopt: the table's rowHeight / section header / footer height.
    virtual std::optional<double> heightForRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return std::nullopt; }
    virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView& table, long section) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView& table, long section) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& table, long section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& table, long section) { return nullptr; }
    virtual void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& table, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return true; }
    // The row to select instead (nullopt: none).
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ItemListViewOf<TableViewCell> {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    // A row height that the row's own constraints decide (its cell's content view fitting height).
    static constexpr double kAutomaticDimension = -1;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return style_; }
    std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> d);
    std::weak_ptr<TableViewDelegate> tableDelegate() const { return delegate_; }
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h);
    std::shared_ptr<View> tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooter_; }
    void setTableFooterView(std::shared_ptr<View> v);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    std::optional<Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> c) { separatorColor_ = c; }
    bool isEditing() const { return editing_; }
    void setEditing(bool e, bool animated = false) { editing_ = e; }

    // Cells: registered makers, reuse.
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A registered class name of the ClassRegistry (a TableViewCell subclass).
    void registerCellClass(const std::string& className, const std::string& reuseIdentifier);
    // A cell waiting for reuse, else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // A cell waiting for reuse, else a new one from the registered maker (nullptr, logged, when none).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);

    // Loading (reloadData, loadCount: ItemListView).
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();

    long numberOfSections();
    long numberOfRowsInSection(long section);
    // The shown cell of a row, nullptr when the row is not in view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(long section);
    std::shared_ptr<View> headerViewForSection(long section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Selection from code (no delegate calls).
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return selectedItems(); }
    // Selection as a tap makes it (delegate calls included).
    void userSelectRowAtIndexPath(const IndexPath& indexPath);
    // A swipe's delete button (asks the data source to commit the deletion).
    void userDeleteRowAtIndexPath(const IndexPath& indexPath);

    void describe(std::vector<std::string>& out) const override;

private:
    struct SectionInfo {
        long rows = 0;
        double headerHeight = 0, footerHeight = 0;
        std::optional<std::string> headerTitle, footerTitle;
        std::vector<double> rowHeights;
        // Per row, set while a self-sizing row keeps its estimate until it shows
        // (empty while no row of the section does).
        std::vector<char> estimated;
        double top = 0;  // y of the header
        bool isEstimated(long row) const {
            return static_cast<std::size_t>(row) < estimated.size() && estimated[static_cast<std::size_t>(row)];
        }
    };
    double rowTop(const IndexPath& ip) const;
    // The fitting height of the row's cell at the table's width; the cell is
    // kept for the row (keep) or goes back for reuse.
    double measureRow(const IndexPath& ip, bool keep);
    // Measures the self-sizing rows still at their estimate that overlap `visible`.
    void measureEstimatedRows(const Rect& visible);

    Size loadItems() override;
    bool isValidItem(const IndexPath& ip) const override;
    Rect frameOfItem(const IndexPath& ip) const override;
    // A row shows when it overlaps the visible rectangle vertically.
    bool isFrameInView(const Rect& frame, const Rect& visible) const override;
    void tileItems(const Rect& visible) override;
    std::shared_ptr<View> cellForItem(const IndexPath& ip) override;
    std::optional<IndexPath> itemAtPoint(Point p) override { return indexPathForRowAtPoint(p); }
    void willDisplayItemCell(View& cell, const IndexPath& ip) override;
    void didEndDisplayingItemCell(View& cell, const IndexPath& ip) override;
    bool shouldHighlightItem(const IndexPath& ip) override;
    std::optional<IndexPath> willSelectItem(const IndexPath& ip) override;
    void didSelectItem(const IndexPath& ip) override;
    void didDeselectItem(const IndexPath& ip) override;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44, estimatedRowHeight_ = 0, headerHeight_ = -1, footerHeight_ = -1;
    std::shared_ptr<View> tableHeader_, tableFooter_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    bool editing_ = false;
    std::vector<SectionInfo> sections_;
    int updateDepth_ = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> measured_;  // cells made to measure self-sizing rows
    long estimatedRows_ = 0;  // the rows of sections_ marked estimated
    std::map<long, std::shared_ptr<View>> headerViews_, footerViews_;
};

}  // namespace ui
