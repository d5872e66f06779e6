#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
// The header or footer made for a section title.
std::shared_ptr<View> titleView(const std::string& title, double width, double height) {
    auto v = std::make_shared<View>(Rect{0, 0, width, height});
    auto label = std::make_shared<Label>(Rect{15, 0, std::max(0.0, width - 30), height});
    label->setText(title);
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::gray());
    v->addSubview(label);
    return v;
}
constexpr int kMaxReloadPasses = 8;
}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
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
    factories_[reuseIdentifier] = std::move(factory);
}

void TableView::registerCellClass(const std::string& className, const std::string& reuseIdentifier) {
    factories_[reuseIdentifier] = [className](const std::string&) {
        return std::dynamic_pointer_cast<TableViewCell>(ClassRegistry::shared().create(className));
    };
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    auto it = reusePool_.find(reuseIdentifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath&) {
    if (auto cell = dequeueReusableCell(reuseIdentifier)) return cell;
    auto it = factories_.find(reuseIdentifier);
    if (it == factories_.end()) {
        PLATFORM_LOG(3, "no cell registered for " + reuseIdentifier);
        return nullptr;
    }
    return it->second(reuseIdentifier);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

// ---- loading -------------------------------------------------------------------

void TableView::reloadData() {
    if (loading_ || tiling_) {
        reloadRequested_ = true;
        return;
    }
    loaded_ = false;
    setNeedsLayout();
}

void TableView::reloadSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::reloadRows(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::insertRows(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    for (const auto& ip : rows) std::erase(selected_, ip);
    reloadData();
}
void TableView::insertSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteSections(const std::vector<long>&, TableViewRowAnimation) { reloadData(); }
void TableView::beginUpdates() { ++updateDepth_; }
void TableView::endUpdates() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) reloadData();
}

void TableView::ensureLoaded() {
    if (loading_ || tiling_) return;
    auto keep = sharedAs<TableView>();
    int passes = 0;
    while ((!loaded_ || reloadRequested_) && passes++ < kMaxReloadPasses) {
        reloadRequested_ = false;
        load();
        tile();
    }
    if (reloadRequested_) {
        PLATFORM_LOG(3, "table reloads itself on every load; stopped after " + std::to_string(kMaxReloadPasses));
        reloadRequested_ = false;
    }
}

void TableView::load() {
    loading_ = true;
    ++loadCount_;
    auto d = delegate_.lock();
    for (auto& [ip, cell] : visible_) {
        enqueue(cell);
        if (d) d->didEndDisplayingCell(*this, *cell, ip);
    }
    visible_.clear();
    for (auto& [ip, cell] : measured_) enqueue(cell);
    measured_.clear();
    for (auto& [s, v] : headerViews_) v->removeFromSuperview();
    for (auto& [s, v] : footerViews_) v->removeFromSuperview();
    headerViews_.clear();
    footerViews_.clear();
    sections_.clear();
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    if (auto ds = dataSource_.lock()) {
        long count = std::max(0L, ds->numberOfSectionsInTableView(*this));
        for (long s = 0; s < count; ++s) {
            SectionInfo info;
            info.rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
            info.headerTitle = ds->titleForHeaderInSection(*this, s);
            info.footerTitle = ds->titleForFooterInSection(*this, s);
            double defaultHeader = headerHeight_ >= 0 ? headerHeight_ : (info.headerTitle ? 28 : (style_ == TableViewStyle::Grouped ? 18 : 0));
            double defaultFooter = footerHeight_ >= 0 ? footerHeight_ : (info.footerTitle ? 28 : (style_ == TableViewStyle::Grouped ? 18 : 0));
            info.headerHeight = d ? d->heightForHeaderInSection(*this, s).value_or(defaultHeader) : defaultHeader;
            info.footerHeight = d ? d->heightForFooterInSection(*this, s).value_or(defaultFooter) : defaultFooter;
            info.top = y;
            y += info.headerHeight;
            for (long r = 0; r < info.rows; ++r) {
                double h = d ? d->heightForRowAtIndexPath(*this, {s, r}).value_or(rowHeight_) : rowHeight_;
                if (h == kAutomaticDimension) {
                    // The row's cell measures itself at the table's width.
                    h = 44;
                    if (auto cell = ds->cellForRowAtIndexPath(*this, {s, r})) {
                        cell->setFrame({0, 0, bounds().width(), 44});
                        cell->layoutIfNeeded();
                        auto content = cell->contentView();
                        h = layout::fittingHeight(*content, content->frame().width());
                        measured_[{s, r}] = cell;
                    }
                }
                info.rowHeights.push_back(std::max(0.0, h));
                y += info.rowHeights.back();
            }
            y += info.footerHeight;
            sections_.push_back(std::move(info));
        }
    }
    std::erase_if(selected_, [this](const IndexPath& ip) { return !validIndexPath(ip); });
    if (tableFooter_) {
        auto f = tableFooter_->frame();
        tableFooter_->setFrame({0, y, bounds().width(), f.height()});
        y += f.height();
    }
    if (tableHeader_) {
        auto f = tableHeader_->frame();
        tableHeader_->setFrame({0, 0, bounds().width(), f.height()});
    }
    setContentSize({bounds().width(), y});
    loaded_ = true;
    loading_ = false;
}

bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[ip.section].rows;
}

double TableView::rowTop(const IndexPath& ip) const {
    const auto& s = sections_[ip.section];
    double y = s.top + s.headerHeight;
    for (long r = 0; r < ip.row; ++r) y += s.rowHeights[r];
    return y;
}

void TableView::tile() {
    if (tiling_ || !loaded_) return;
    tiling_ = true;
    auto keep = sharedAs<TableView>();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    auto b = bounds();
    double top = b.minY(), bottom = b.maxY();
    // Cells of rows that left the view go back for reuse first.
    for (auto it = visible_.begin(); it != visible_.end();) {
        Rect r = validIndexPath(it->first) ? Rect{0, rowTop(it->first), b.width(), sections_[it->first.section].rowHeights[it->first.row]} : Rect{};
        if (validIndexPath(it->first) && r.maxY() > top && r.minY() < bottom && r.height() > 0) {
            ++it;
            continue;
        }
        auto cell = it->second;
        auto ip = it->first;
        it = visible_.erase(it);
        enqueue(cell);
        if (d) d->didEndDisplayingCell(*this, *cell, ip);
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> now;
    for (long s = 0; s < static_cast<long>(sections_.size()) && ds; ++s) {
        const auto& info = sections_[s];
        double y = info.top;
        auto placeSupplement = [&](std::map<long, std::shared_ptr<View>>& views, double height, bool header) {
            if (height <= 0 || y + height <= top || y >= bottom) {
                if (auto it = views.find(s); it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                return;
            }
            auto& v = views[s];
            if (!v) {
                if (d) v = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
                const auto& title = header ? info.headerTitle : info.footerTitle;
                if (!v && title) v = titleView(*title, b.width(), height);
                if (!v) {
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
            double h = info.rowHeights[r];
            IndexPath ip{s, r};
            if (y + h > top && y < bottom && h > 0) {
                auto cell = visible_.count(ip) ? visible_[ip] : nullptr;
                bool fresh = !cell;
                if (fresh) {
                    if (auto m = measured_.find(ip); m != measured_.end()) {
                        cell = m->second;
                        measured_.erase(m);
                    } else {
                        cell = ds->cellForRowAtIndexPath(*this, ip);
                    }
                    if (!cell) PLATFORM_LOG(3, "data source gave no cell for row " + ip.description());
                }
                if (cell) {
                    cell->setFrame({0, y, b.width(), h});
                    if (cell->superview().get() != this) insertSubview(cell, 0);
                    cell->setSelected(std::find(selected_.begin(), selected_.end(), ip) != selected_.end());
                    now[ip] = cell;
                    if (fresh && d) d->willDisplayCell(*this, *cell, ip);
                }
            }
            y += h;
        }
        placeSupplement(footerViews_, info.footerHeight, false);
    }
    for (auto& [ip, cell] : visible_) {
        auto it = now.find(ip);
        if (it != now.end() && it->second == cell) continue;
        if (std::none_of(now.begin(), now.end(), [&](const auto& e) { return e.second == cell; })) {
            enqueue(cell);
            if (d) d->didEndDisplayingCell(*this, *cell, ip);
        }
    }
    visible_ = std::move(now);
    for (auto& [ip, cell] : measured_) enqueue(cell);  // measured, but not in view
    measured_.clear();
    tiling_ = false;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    tile();
    if (reloadRequested_) ensureLoaded();
}

void TableView::contentOffsetDidChange() {
    if (loaded_) tile();
}

// ---- queries -------------------------------------------------------------------

long TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    return section >= 0 && section < static_cast<long>(sections_.size()) ? sections_[section].rows : 0;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    ensureLoaded();
    for (auto& [ip, c] : visible_)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        double y = sections_[s].top + sections_[s].headerHeight;
        for (long r = 0; r < sections_[s].rows; ++r) {
            double h = sections_[s].rowHeights[r];
            if (p.y >= y && p.y < y + h) return IndexPath{s, r};
            y += h;
        }
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip)) return {};
    return {0, rowTop(ip), bounds().width(), sections_[ip.section].rowHeights[ip.row]};
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    const auto& s = sections_[section];
    double h = s.headerHeight + s.footerHeight;
    for (double r : s.rowHeights) h += r;
    return {0, s.top, bounds().width(), h};
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
    ensureLoaded();
    auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    auto r = rectForRowAtIndexPath(ip);
    if (r.isEmpty()) return;
    double h = bounds().height();
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::Top: y = r.minY(); break;
        case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
        default:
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
        auto old = selected_;
        for (auto& s : old) deselectRowAtIndexPath(s, animated);
        return;
    }
    if (!validIndexPath(*ip)) return;
    if (!allowsMultiple_) {
        auto old = selected_;
        for (auto& s : old)
            if (s != *ip) deselectRowAtIndexPath(s, animated);
    }
    if (std::find(selected_.begin(), selected_.end(), *ip) == selected_.end()) selected_.push_back(*ip);
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    std::erase(selected_, ip);
    auto it = visible_.find(ip);
    if (it != visible_.end()) it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    return *std::min_element(selected_.begin(), selected_.end());
}

void TableView::userSelectRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (!allowsSelection_ || !validIndexPath(ip)) return;
    auto keep = sharedAs<TableView>();
    auto d = delegate_.lock();
    if (allowsMultiple_ && std::find(selected_.begin(), selected_.end(), ip) != selected_.end()) {
        deselectRowAtIndexPath(ip, false);
        if (d) d->didDeselectRowAtIndexPath(*this, ip);
        return;
    }
    auto target = d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
    if (!target || !validIndexPath(*target)) return;
    if (!allowsMultiple_) {
        auto old = selected_;
        for (auto& s : old) {
            if (s == *target) continue;
            deselectRowAtIndexPath(s, false);
            if (d) d->didDeselectRowAtIndexPath(*this, s);
        }
    }
    if (std::find(selected_.begin(), selected_.end(), *target) == selected_.end()) selected_.push_back(*target);
    if (auto c = cellForRowAtIndexPath(*target)) c->setSelected(true);
    if (d) d->didSelectRowAtIndexPath(*this, *target);
}

void TableView::userDeleteRowAtIndexPath(const IndexPath& ip) {
    auto ds = dataSource_.lock();
    if (!ds || !validIndexPath(ip) || !ds->canEditRowAtIndexPath(*this, ip)) return;
    auto keep = sharedAs<TableView>();
    ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
    if (touches.empty()) return;
    touchedRow_ = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (touchedRow_) {
        auto d = delegate_.lock();
        if (auto c = cellForRowAtIndexPath(*touchedRow_);
            c && allowsSelection_ && (!d || d->shouldHighlightRowAtIndexPath(*this, *touchedRow_)))
            c->setHighlighted(true);
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    auto row = std::exchange(touchedRow_, std::nullopt);
    if (!row || touches.empty()) return;
    if (auto c = cellForRowAtIndexPath(*row)) c->setHighlighted(false);
    auto now = indexPathForRowAtPoint(touches.front()->locationInView(this));
    auto d = delegate_.lock();
    if (now == row && (!d || d->shouldHighlightRowAtIndexPath(*this, *row))) userSelectRowAtIndexPath(*row);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
    auto row = std::exchange(touchedRow_, std::nullopt);
    if (row)
        if (auto c = cellForRowAtIndexPath(*row)) c->setHighlighted(false);
}

void TableView::describe(std::vector<std::string>& out) const {
    long rows = 0;
    for (const auto& s : sections_) rows += s.rows;
    out.push_back("sections=" + std::to_string(sections_.size()) + " rows=" + std::to_string(rows));
    ScrollView::describe(out);
}

}  // namespace ui
