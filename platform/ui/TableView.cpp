/*
 * Lays out a sectioned list of rows on top of ItemListViewOf. loadItems asks the data source and
 * delegate for counts, titles and heights, stores per section its top, header and footer heights
 * and each row height, and returns the content size. tileItems first measures estimated rows that
 * came into view, then places header and footer views for sections overlapping the visible
 * rectangle and hands each row frame to placeItem. Cells built while measuring self-sizing rows
 * wait in measured_ so cellForItem can hand them out instead of asking the data source again;
 * unused ones are enqueued for reuse at the start of each load and end of each tile pass.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutSolver.h"

namespace ui {

namespace {
// The header or footer made for a section title.
std::shared_ptr<View> titleView(const std::string& title, double width, double height) {
    auto v = std::make_shared<View>(Rect{0, 0, width, height});
    // The label is inset 15 on each side; its width is clamped so a table narrower than 30 gives a
    // zero-width label instead of a negative one.
    auto label = std::make_shared<Label>(Rect{15, 0, std::max(0.0, width - 30), height});
    label->setText(title);
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::gray());
    v->addSubview(label);
    return v;
}
}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ItemListViewOf(frame, {.view = "table", .item = "row", .cell = "cell"}), style_(style) {
    // Grouped tables get a tinted background; plain ones white.
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    // Stored both as the typed table delegate and as the scroll delegate, then the table reloads
    // because heights and section views come from it.
    delegate_ = d;
    ScrollView::setDelegate(std::move(d));
    reloadData();
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    reloadData();
}
void TableView::setSectionHeaderHeight(double h) {
    headerHeight_ = h;
    reloadData();
}
void TableView::setSectionFooterHeight(double h) {
    footerHeight_ = h;
    reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(v);
    if (tableHeader_) addSubview(tableHeader_);
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(v);
    if (tableFooter_) addSubview(tableFooter_);
    reloadData();
}

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    registerMaker(reuseIdentifier, std::move(factory));
}

void TableView::registerCellClass(const std::string& className, const std::string& reuseIdentifier) {
    registerClassMaker(className, reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    // Never creates a cell; the index-path overload below can fall back to the registered maker.
    return waitingCell(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath&) {
    return reusableCell(reuseIdentifier);
}

// ---- loading -------------------------------------------------------------------

void TableView::reloadSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::reloadRows(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::insertRows(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    // Selection of the deleted rows is dropped before reloading so those index paths do not stay
    // selected; the other edit calls keep selection as it is.
    for (const auto& ip : rows) forgetSelectedItem(ip);
    reloadData();
}
void TableView::insertSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::beginUpdates() { ++updateDepth_; }
// Only the outermost endUpdates reloads; an unmatched call at depth 0 does nothing. The edit calls
// above still reload on their own in between.
void TableView::endUpdates() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) reloadData();
}

Size TableView::loadItems() {
    auto d = delegate_.lock();
    // Cells measured in an earlier pass but never shown go back for reuse, since every row is
    // measured again.
    for (auto& [ip, cell] : measured_) enqueueCell(cell);
    measured_.clear();
    estimatedRows_ = 0;
    // Header and footer views are dropped; tileItems rebuilds them for the sections in view.
    for (auto& [s, v] : headerViews_) v->removeFromSuperview();
    for (auto& [s, v] : footerViews_) v->removeFromSuperview();
    headerViews_.clear();
    footerViews_.clear();
    sections_.clear();
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    // The bottom of the visible area plus one more screen; e.g. bounds y 0, height 600 gives 1200,
    // and self-sizing rows starting below it take their estimate.
    const double keepBelow = bounds().maxY() + bounds().height();
    if (auto ds = dataSource_.lock()) {
        // Negative counts from the data source are treated as 0.
        long count = std::max(0L, ds->numberOfSectionsInTableView(*this));
        for (long s = 0; s < count; ++s) {
            SectionInfo info;
            info.rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
            info.headerTitle = ds->titleForHeaderInSection(*this, s);
            info.footerTitle = ds->titleForFooterInSection(*this, s);
            // A set sectionHeaderHeight (0 or more; -1 means unset) wins; otherwise 28 with a
            // title, 18 for an untitled grouped section, 0 for an untitled plain one. A delegate
            // value overrides either.
            double defaultHeader = headerHeight_ >= 0 ? headerHeight_ : (info.headerTitle ? 28 : (style_ == TableViewStyle::Grouped ? 18 : 0));
            double defaultFooter = footerHeight_ >= 0 ? footerHeight_ : (info.footerTitle ? 28 : (style_ == TableViewStyle::Grouped ? 18 : 0));
            info.headerHeight = d ? d->heightForHeaderInSection(*this, s).value_or(defaultHeader) : defaultHeader;
            info.footerHeight = d ? d->heightForFooterInSection(*this, s).value_or(defaultFooter) : defaultFooter;
            info.top = y;
            y += info.headerHeight;
            for (long r = 0; r < info.rows; ++r) {
                double h = d ? d->heightForRowAtIndexPath(*this, {s, r}).value_or(rowHeight_) : rowHeight_;
                // kAutomaticDimension is -1, so a delegate height of -1, or rowHeight_ set to -1
                // with no delegate value, makes the row size itself.
                if (h == kAutomaticDimension) {
                    // Rows far below the first screen take their estimate until they come
                    // into view (measureEstimatedRows); the others measure themselves now.
                    const double estimate =
                        d ? d->estimatedHeightForRowAtIndexPath(*this, {s, r}).value_or(estimatedRowHeight_)
                          : estimatedRowHeight_;
                    // y is this row's top; an estimate of 0 or less is never used, so the row is
                    // measured now instead.
                    if (y > keepBelow && estimate > 0) {
                        h = estimate;
                        // The marks vector is sized on the first estimated row of the section;
                        // later resizes keep existing marks.
                        info.estimated.resize(static_cast<std::size_t>(info.rows), 0);
                        info.estimated[static_cast<std::size_t>(r)] = 1;
                        ++estimatedRows_;
                    } else {
                        h = measureRow({s, r}, true);
                    }
                }
                // Negative heights count as 0.
                info.rowHeights.push_back(std::max(0.0, h));
                y += info.rowHeights.back();
            }
            y += info.footerHeight;
            sections_.push_back(std::move(info));
        }
    }
    // The table footer follows the last section and spans the width, keeping its own height; the
    // header is pinned at the top.
    if (tableFooter_) {
        auto f = tableFooter_->frame();
        tableFooter_->setFrame({0, y, bounds().width(), f.height()});
        y += f.height();
    }
    if (tableHeader_) {
        auto f = tableHeader_->frame();
        tableHeader_->setFrame({0, 0, bounds().width(), f.height()});
    }
    return {bounds().width(), y};
}

double TableView::measureRow(const IndexPath& ip, bool keep) {
    auto ds = dataSource_.lock();
    auto cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
    // Without a data source or a cell the row is given 44.
    if (!cell) return 44;
    // The row's cell measures itself at the table's width.
    cell->setFrame({0, 0, bounds().width(), 44});
    // Lays the cell out first so the content view has its width for the fitting pass.
    cell->layoutIfNeeded();
    auto content = cell->contentView();
    const double h = layout::fittingHeight(*content, content->frame().width());
    if (keep) measured_[ip] = cell;  // handed out when the row shows
    else enqueueCell(cell);
    return h;
}

void TableView::measureEstimatedRows(const Rect& visible) {
    if (estimatedRows_ == 0) return;
    // The rows in view by the heights known now, before any of them changes.
    std::vector<IndexPath> shown;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        const auto& info = sections_[s];
        double y = info.top + info.headerHeight;
        // Heights as they stand are used to find the rows in view, so changing one height cannot
        // shift which rows are picked in this pass.
        for (long r = 0; r < info.rows && y < visible.maxY(); ++r) {
            const double h = info.rowHeights[r];
            if (y + h > visible.minY() && info.isEstimated(r)) shown.push_back({s, r});
            y += h;
        }
    }
    bool changed = false;
    for (const auto& ip : shown) {
        // The mark is cleared before measuring so the row is measured once and estimatedRows_
        // falls to 0 once every estimate is replaced.
        if (sections_[ip.section].isEstimated(ip.row)) {
            sections_[ip.section].estimated[static_cast<std::size_t>(ip.row)] = 0;
            --estimatedRows_;
        }
        const double h = std::max(0.0, measureRow(ip, true));
        auto& height = sections_[ip.section].rowHeights[ip.row];
        if (h != height) {
            height = h;
            changed = true;
        }
    }
    if (!changed) return;
    // The rows below move by what the measured ones differ from their estimates.
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    for (auto& info : sections_) {
        info.top = y;
        y += info.headerHeight + info.footerHeight;
        for (double h : info.rowHeights) y += h;
    }
    if (tableFooter_) {
        auto f = tableFooter_->frame();
        tableFooter_->setFrame({0, y, bounds().width(), f.height()});
        y += f.height();
    }
    // The content size grows or shrinks by the same total difference.
    setContentSize({bounds().width(), y});
}

bool TableView::isValidItem(const IndexPath& ip) const {
    // Checks against the loaded sections, so it turns false for rows that vanished until the next
    // load.
    return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[ip.section].rows;
}

double TableView::rowTop(const IndexPath& ip) const {
    const auto& s = sections_[ip.section];
    double y = s.top + s.headerHeight;
    // Sums the heights above the row, so the cost grows with its row number.
    for (long r = 0; r < ip.row; ++r) y += s.rowHeights[r];
    return y;
}

Rect TableView::frameOfItem(const IndexPath& ip) const {
    return {0, rowTop(ip), bounds().width(), sections_[ip.section].rowHeights[ip.row]};
}

bool TableView::isFrameInView(const Rect& r, const Rect& visible) const {
    // Zero-height rows never count as in view, so they get no cell.
    return r.maxY() > visible.minY() && r.minY() < visible.maxY() && r.height() > 0;
}

void TableView::tileItems(const Rect& b) {
    // Estimated rows are measured first so the frames placed below use their real heights.
    measureEstimatedRows(b);
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    double top = b.minY(), bottom = b.maxY();
    // With no data source nothing is placed at all.
    for (long s = 0; s < static_cast<long>(sections_.size()) && ds; ++s) {
        const auto& info = sections_[s];
        double y = info.top;
        auto placeSupplement = [&](std::map<long, std::shared_ptr<View>>& views, double height, bool header) {
            // A header or footer of zero height, or wholly outside the visible span, is removed
            // and forgotten so it is built again when it returns.
            if (height <= 0 || y + height <= top || y >= bottom) {
                if (auto it = views.find(s); it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                return;
            }
            auto& v = views[s];
            if (!v) {
                // A delegate view wins; a section title gives a generated label view; with neither
                // there is nothing to show.
                if (d) v = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
                const auto& title = header ? info.headerTitle : info.footerTitle;
                if (!v && title) v = titleView(*title, b.width(), height);
                if (!v) {
                    // Removes the empty entry that views[s] just created.
                    views.erase(s);
                    return;
                }
            }
            v->setFrame({0, y, b.width(), height});
            if (v->superview().get() != this) addSubview(v);
        };
        placeSupplement(headerViews_, info.headerHeight, true);
        y += info.headerHeight;
        for (long r = 0; r < info.rows; ++r) {
            placeItem({s, r}, {0, y, b.width(), info.rowHeights[r]});
            y += info.rowHeights[r];
        }
        placeSupplement(footerViews_, info.footerHeight, false);
    }
    for (auto& [ip, cell] : measured_) enqueueCell(cell);  // measured, but not in view
    measured_.clear();
}

std::shared_ptr<View> TableView::cellForItem(const IndexPath& ip) {
    // A cell made while measuring is handed out once, so the data source is not asked for the same
    // row twice.
    if (auto m = measured_.find(ip); m != measured_.end()) {
        auto cell = m->second;
        measured_.erase(m);
        return cell;
    }
    auto ds = dataSource_.lock();
    return ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
}

void TableView::willDisplayItemCell(View& cell, const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->willDisplayCell(*this, static_cast<TableViewCell&>(cell), ip);
}

void TableView::didEndDisplayingItemCell(View& cell, const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->didEndDisplayingCell(*this, static_cast<TableViewCell&>(cell), ip);
}

// ---- queries -------------------------------------------------------------------

long TableView::numberOfSections() {
    // Queries trigger a pending load first so counts match the data source.
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    // Out-of-range sections report 0 rows.
    return section >= 0 && section < static_cast<long>(sections_.size()) ? sections_[section].rows : 0;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) { return cellInView(ip); }

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) { return indexPathOfVisibleCell(cell); }

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        double y = sections_[s].top + sections_[s].headerHeight;
        for (long r = 0; r < sections_[s].rows; ++r) {
            double h = sections_[s].rowHeights[r];
            // Points in headers, footers or past the last row fall through to nullopt.
            if (p.y >= y && p.y < y + h) return IndexPath{s, r};
            y += h;
        }
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() { return cellsInView(); }

std::vector<IndexPath> TableView::indexPathsForVisibleRows() { return visibleIndexPaths(); }

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    // Rows outside the loaded sections give an empty rectangle.
    if (!isValidItem(ip)) return {};
    return frameOfItem(ip);
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    const auto& s = sections_[section];
    // Spans from the header's top through the footer.
    double h = s.headerHeight + s.footerHeight;
    for (double r : s.rowHeights) h += r;
    return {0, s.top, bounds().width(), h};
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
    ensureLoaded();
    auto it = headerViews_.find(section);
    // Only sections whose header tileItems currently shows have a view; others give nullptr.
    return it == headerViews_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    auto r = rectForRowAtIndexPath(ip);
    // An invalid row yields an empty rectangle and nothing scrolls.
    if (r.isEmpty()) return;
    double h = bounds().height();
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::Top: y = r.minY(); break;
        // E.g. a row from 500 to 544 in a 600-high view gives 522 - 300 = 222, then clamped to the
        // scrollable range.
        case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
        default:
            // Other positions, such as None, scroll just enough to show the row.
            scrollRectToVisible(r, animated);
            return;
    }
    y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// ---- selection -------------------------------------------------------------------

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition position) {
    ensureLoaded();
    if (!ip) {
        // Deselects from a copy, since deselecting changes the selection being iterated.
        auto old = selectedItems();
        for (auto& s : old) deselectRowAtIndexPath(s, animated);
        return;
    }
    if (!isValidItem(*ip)) return;
    selectItem(*ip, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) { deselectItem(ip, animated); }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    const auto& selected = selectedItems();
    if (selected.empty()) return std::nullopt;
    // With multiple selection, the smallest index path by IndexPath ordering.
    return *std::min_element(selected.begin(), selected.end());
}

void TableView::userSelectRowAtIndexPath(const IndexPath& ip) { userSelectItem(ip); }

bool TableView::shouldHighlightItem(const IndexPath& ip) {
    auto d = delegate_.lock();
    // With no delegate every row highlights.
    return !d || d->shouldHighlightRowAtIndexPath(*this, ip);
}

std::optional<IndexPath> TableView::willSelectItem(const IndexPath& ip) {
    auto d = delegate_.lock();
    // With no delegate the tapped row itself is selected.
    return d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
}

void TableView::didSelectItem(const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->didSelectRowAtIndexPath(*this, ip);
}

void TableView::didDeselectItem(const IndexPath& ip) {
    if (auto d = delegate_.lock()) d->didDeselectRowAtIndexPath(*this, ip);
}

void TableView::userDeleteRowAtIndexPath(const IndexPath& ip) {
    auto ds = dataSource_.lock();
    if (!ds || !isValidItem(ip) || !ds->canEditRowAtIndexPath(*this, ip)) return;
    // Keeps the table alive while the data source commits, since it may release the table then.
    auto keep = sharedAs<TableView>();
    ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
}

void TableView::describe(std::vector<std::string>& out) const {
    long rows = 0;
    for (const auto& s : sections_) rows += s.rows;
    // The row total adds every section's count.
    out.push_back("sections=" + std::to_string(sections_.size()) + " rows=" + std::to_string(rows));
    ScrollView::describe(out);
}

}  // namespace ui
