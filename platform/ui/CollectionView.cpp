#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr int kMaxReloadPasses = 8;
}

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {}

void CollectionView::setLayout(CollectionViewFlowLayout layout) {
    layout_ = layout;
    reloadData();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    delegate_ = d;
    ScrollView::setDelegate(std::move(d));
    reloadData();
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

void CollectionView::registerCellClass(const std::string& className, const std::string& reuseIdentifier) {
    factories_[reuseIdentifier] = [className] {
        return std::dynamic_pointer_cast<CollectionViewCell>(ClassRegistry::shared().create(className));
    };
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath&) {
    auto& pool = reusePool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = factories_.find(reuseIdentifier);
    if (it == factories_.end()) {
        PLATFORM_LOG(3, "no collection cell registered for " + reuseIdentifier);
        return nullptr;
    }
    auto cell = it->second();
    if (cell) cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::reloadData() {
    if (loading_ || tiling_) {
        reloadRequested_ = true;
        return;
    }
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::ensureLoaded() {
    if (loading_ || tiling_) return;
    auto keep = sharedAs<CollectionView>();
    int passes = 0;
    while ((!loaded_ || reloadRequested_) && passes++ < kMaxReloadPasses) {
        reloadRequested_ = false;
        load();
        tile();
    }
    if (reloadRequested_) {
        PLATFORM_LOG(3, "collection reloads itself on every load; stopped after " + std::to_string(kMaxReloadPasses));
        reloadRequested_ = false;
    }
}

// The flow layout: items fill lines across the scroll direction; the space
// left in a line goes evenly between its items (a lone item sits at the start).
void CollectionView::load() {
    loading_ = true;
    ++loadCount_;
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    frames_.clear();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
    const auto& in = layout_.sectionInset;
    double across = vertical ? bounds().width() - in.left - in.right : bounds().height() - in.top - in.bottom;
    double along = 0;  // extent along the scroll direction
    double extentAcross = 0;
    if (ds) {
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
                std::size_t n = i - first;
                double widths = 0;
                for (std::size_t k = first; k < i; ++k) widths += vertical ? sizes[k].width : sizes[k].height;
                double spacing = layout_.minimumInteritemSpacing;
                bool lastLine = i == sizes.size();
                if (n > 1) spacing = std::max(spacing, (across - widths) / static_cast<double>(n - 1));
                if (lastLine && first > 0 && n > 1) spacing = std::min(spacing, previousSpacing);
                previousSpacing = spacing;
                double pos = vertical ? in.left : in.top;
                for (std::size_t k = first; k < i; ++k) {
                    const auto& sz = sizes[k];
                    double depth = vertical ? sz.height : sz.width;
                    double offset = (lineDepth - depth) / 2;
                    frames[k] = vertical ? Rect{pos, along + offset, sz.width, sz.height}
                                         : Rect{along + offset, pos, sz.width, sz.height};
                    pos += (vertical ? sz.width : sz.height) + spacing;
                }
                extentAcross = std::max(extentAcross, pos - spacing);
                along += lineDepth;
                if (i < sizes.size()) along += layout_.minimumLineSpacing;
            }
            along += vertical ? in.bottom : in.right;
            frames_.push_back(std::move(frames));
        }
    }
    std::erase_if(selected_, [this](const IndexPath& ip) {
        return ip.section < 0 || ip.section >= static_cast<long>(frames_.size()) || ip.row < 0 ||
               ip.row >= static_cast<long>(frames_[ip.section].size());
    });
    setContentSize(vertical ? Size{bounds().width(), along} : Size{along, bounds().height()});
    loaded_ = true;
    loading_ = false;
}

void CollectionView::tile() {
    if (tiling_ || !loaded_) return;
    tiling_ = true;
    auto keep = sharedAs<CollectionView>();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    auto b = bounds();
    auto inView = [&](const Rect& r) {
        return r.maxX() > b.minX() && r.minX() < b.maxX() && r.maxY() > b.minY() && r.minY() < b.maxY() && !r.isEmpty();
    };
    for (auto it = visible_.begin(); it != visible_.end();) {
        const auto& ip = it->first;
        bool valid = ip.section < static_cast<long>(frames_.size()) && ip.row < static_cast<long>(frames_[ip.section].size());
        if (valid && inView(frames_[ip.section][ip.row])) {
            ++it;
            continue;
        }
        auto cell = it->second;
        it = visible_.erase(it);
        enqueue(cell);
    }
    for (long s = 0; s < static_cast<long>(frames_.size()) && ds; ++s) {
        for (long i = 0; i < static_cast<long>(frames_[s].size()); ++i) {
            const auto& f = frames_[s][i];
            IndexPath ip{s, i};
            if (!inView(f)) continue;
            auto cell = visible_.count(ip) ? visible_[ip] : nullptr;
            bool fresh = !cell;
            if (fresh) {
                cell = ds->cellForItemAtIndexPath(*this, ip);
                if (!cell) {
                    PLATFORM_LOG(3, "data source gave no cell for item " + ip.description());
                    continue;
                }
                visible_[ip] = cell;
            }
            cell->setFrame(f);
            if (cell->superview().get() != this) insertSubview(cell, 0);
            cell->setSelected(std::find(selected_.begin(), selected_.end(), ip) != selected_.end());
            if (fresh && d) d->willDisplayCell(*this, *cell, ip);
        }
    }
    tiling_ = false;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    tile();
    if (reloadRequested_) ensureLoaded();
}

void CollectionView::contentOffsetDidChange() {
    if (loaded_) tile();
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(frames_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    return section >= 0 && section < static_cast<long>(frames_.size()) ? static_cast<long>(frames_[section].size()) : 0;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (ip.section < 0 || ip.section >= static_cast<long>(frames_.size()) || ip.row < 0 ||
        ip.row >= static_cast<long>(frames_[ip.section].size()))
        return {};
    return frames_[ip.section][ip.row];
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLoaded();
    for (long s = 0; s < static_cast<long>(frames_.size()); ++s)
        for (long i = 0; i < static_cast<long>(frames_[s].size()); ++i)
            if (frames_[s][i].contains(p)) return IndexPath{s, i};
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    ensureLoaded();
    for (auto& [ip, c] : visible_)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

void CollectionView::selectItemAtIndexPath(const IndexPath& ip) {
    if (frameForItemAtIndexPath(ip).isEmpty()) return;
    if (!allowsMultiple_) {
        auto old = selected_;
        for (auto& s : old)
            if (s != ip) deselectItemAtIndexPath(s);
    }
    if (std::find(selected_.begin(), selected_.end(), ip) == selected_.end()) selected_.push_back(ip);
    if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip) {
    std::erase(selected_, ip);
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false);
}

void CollectionView::userSelectItemAtIndexPath(const IndexPath& ip) {
    if (!allowsSelection_ || frameForItemAtIndexPath(ip).isEmpty()) return;
    auto keep = sharedAs<CollectionView>();
    auto d = delegate_.lock();
    bool isSelected = std::find(selected_.begin(), selected_.end(), ip) != selected_.end();
    if (allowsMultiple_ && isSelected) {
        deselectItemAtIndexPath(ip);
        if (d) d->didDeselectItemAtIndexPath(*this, ip);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip)) return;
    if (!allowsMultiple_) {
        auto old = selected_;
        for (auto& s : old) {
            if (s == ip) continue;
            deselectItemAtIndexPath(s);
            if (d) d->didDeselectItemAtIndexPath(*this, s);
        }
    }
    selectItemAtIndexPath(ip);
    if (d) d->didSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    touched_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (touched_)
        if (auto c = cellForItemAtIndexPath(*touched_)) c->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
    auto item = std::exchange(touched_, std::nullopt);
    if (!item || touches.empty()) return;
    if (auto c = cellForItemAtIndexPath(*item)) c->setHighlighted(false);
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) == item) userSelectItemAtIndexPath(*item);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) {
    auto item = std::exchange(touched_, std::nullopt);
    if (item)
        if (auto c = cellForItemAtIndexPath(*item)) c->setHighlighted(false);
}

void CollectionView::describe(std::vector<std::string>& out) const {
    std::size_t items = 0;
    for (const auto& s : frames_) items += s.size();
    out.push_back("sections=" + std::to_string(frames_.size()) + " items=" + std::to_string(items));
    ScrollView::describe(out);
}

}  // namespace ui
