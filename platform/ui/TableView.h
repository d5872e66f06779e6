#pragma once

// ui::TableView: sections of rows from a data source, with headers and
// footers (titles or views), row heights from the delegate or rowHeight,
// cells made or reused by identifier for the rows in view, and selection by
// tap (willSelect, didSelect, deselecting the previous row unless multiple
// selection). reloadData may be called at any time, also from inside a data
// source or delegate callback: the table then loads again once the running
// load has finished. A tap that becomes a scroll selects nothing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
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

class TableView : public ScrollView {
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
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool a) { allowsMultiple_ = a; }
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

    // Loading.
    void reloadData();
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();
    // How many times the table has asked its data source for the row counts.
    int loadCount() const { return loadCount_; }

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
    std::vector<IndexPath> indexPathsForSelectedRows() const { return selected_; }
    // Selection as a tap makes it (delegate calls included).
    void userSelectRowAtIndexPath(const IndexPath& indexPath);
    // A swipe's delete button (asks the data source to commit the deletion).
    void userDeleteRowAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void describe(std::vector<std::string>& out) const override;

protected:
    void contentOffsetDidChange() override;

private:
    struct SectionInfo {
        long rows = 0;
        double headerHeight = 0, footerHeight = 0;
        std::optional<std::string> headerTitle, footerTitle;
        std::vector<double> rowHeights;
        double top = 0;  // y of the header
    };
    void ensureLoaded();
    void load();
    void tile();
    double rowTop(const IndexPath& ip) const;
    bool validIndexPath(const IndexPath& ip) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44, estimatedRowHeight_ = 0, headerHeight_ = -1, footerHeight_ = -1;
    std::shared_ptr<View> tableHeader_, tableFooter_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    bool allowsSelection_ = true, allowsMultiple_ = false, editing_ = false;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::vector<SectionInfo> sections_;
    bool loaded_ = false, loading_ = false, reloadRequested_ = false;
    int loadCount_ = 0, updateDepth_ = 0;
    bool tiling_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> measured_;  // cells made to measure self-sizing rows
    std::map<long, std::shared_ptr<View>> headerViews_, footerViews_;
    std::vector<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;
};

}  // namespace ui
