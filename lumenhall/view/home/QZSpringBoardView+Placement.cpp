// The springboard's pages: placing application records on pages and in the
// dock, the icon views that show them, and the upkeep of the page chain.

#include <algorithm>

#include "common/DataManager/QZDataManager.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/ScrollView.h"
#include "utility/log/LogHelper.h"
#include "view/home/DockView.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"

namespace {
using Records = QZSpringBoardView::Records;

std::shared_ptr<QZModelAppCommonInfo> fixedRecord(const char* name, const char* pkg) {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->appName = name;
    r->pkgName = pkg;
    r->isRecommend = "NO";
    return r;
}

bool samePackage(const QZModelAppCommonInfo& a, const QZModelAppCommonInfo& b) {
    return a.pkgName && b.pkgName && *a.pkgName == *b.pkgName;
}
}  // namespace

// Null entries are dropped from both lists. The app center and settings records are added when
// judgeTheModel finds them in neither list. They go to the dock while it holds fewer than 3
// entries, otherwise to the end of the pages. For example, a dock of 2 missing both becomes a dock
// of 4, but a dock of 3 sends both to the pages.
void QZSpringBoardView::setModels(const Records& pageModels, const Records& bottomModels) {
    Records pages, dock;
    for (const auto& m : pageModels)
        if (m) pages.push_back(m);
    for (const auto& m : bottomModels)
        if (m) dock.push_back(m);
    Records missing;
    for (auto fixed : {fixedRecord(kAppCenterName, "appStoreIcon"), fixedRecord(kSettingsName, "SettingsIcon")})
        if (!QZDataManager::judgeTheModel(*fixed, pages) && !QZDataManager::judgeTheModel(*fixed, dock)) missing.push_back(fixed);
    if (!missing.empty()) {
        auto& target = dock.size() < 3 ? dock : pages;
        target.insert(target.end(), missing.begin(), missing.end());
    }
    // The dock count is set before handleView, because new dock views take their rects from
    // bottomFrameArr, which setBottomModelCount rebuilds.
    setBottomModelCount(static_cast<long>(dock.size()));
    bottomModelArr_ = dock;
    handleView(bottomView_, bottomViewArray_, 0, bottomModelArr_, true);
    // createViewWithModels leaves out any page model that is also in the dock, so an app added to
    // both lists shows once.
    currentNode_ = createViewWithModels(pages, bottomModelArr_);
}

// Views are matched to models by position. A view kept from an earlier layout is reused, and only
// missing ones are created, with a rect looked up by slot index. Views beyond the model count are
// removed at the end. pageIndex is 0-based here: page 1, size 20, j 3 gives tag 23. Dock views get
// kDockTagBase + j.
void QZSpringBoardView::handleView(const std::shared_ptr<ui::View>& container,
                                   std::vector<std::shared_ptr<QZScreenIconView>>& views, long pageIndex,
                                   const Records& models, bool isBottom) {
    const long size = onePageSize();
    for (std::size_t j = 0; j < models.size(); ++j) {
        const long e = isBottom ? static_cast<long>(j) : pageIndex * size + static_cast<long>(j);
        const long tag = isBottom ? kDockTagBase + static_cast<long>(j) : e;
        std::shared_ptr<QZScreenIconView> view;
        if (j < views.size()) {
            view = views[j];
        } else {
            // An index outside the slot list gives an empty rect; layoutIconView sets the real
            // frame later.
            const auto rect = slotRect(isBottom ? bottomFrameArr() : allFrame(), e).value_or(ui::Rect{});
            view = QZScreenIconView::create(rect);
            view->setFavoriteIconDelegate(sharedAs<QZSpringBoardView>());
            view->setFavoriteIconLongGestureDelegate(sharedAs<QZSpringBoardView>());
            // Dock icons show no label.
            if (isBottom) view->setLabelHidden(true);
            container->addSubview(view);
            views.push_back(view);
        }
        const auto& model = models[j];
        view->setLoveIconModel(model);
        view->setTag(tag);
        // A view kept from the last layout may have shown another model: every
        // mark is set afresh, so no recommend star stays on a fixed icon.
        const std::string name = model->appName.value_or("");
        if (name == kAppCenterName) {
            view->setSystemAppTag(QZScreenIconView::kAppCenterTag);
            view->setIsRecommand(false);
            appCenterIconView_ = view;
        } else if (name == kSettingsName) {
            view->setSystemAppTag(QZScreenIconView::kSettingsTag);
            view->setIsRecommand(false);
        } else {
            // Other apps are set to the application tag only when the model has a recommend value
            // at all or the view still carries a fixed-icon tag. Otherwise the view's earlier tag
            // stays.
            const auto kept = view->systemAppTag();
            if (model->isRecommend || kept == QZScreenIconView::kAppCenterTag || kept == QZScreenIconView::kSettingsTag)
                view->setSystemAppTag(QZScreenIconView::kApplicationTag);
            view->setIsRecommand(model->isRecommend && *model->isRecommend == "YES");
        }
    }
    // Surplus views from a longer earlier layout are taken off screen.
    while (views.size() > models.size()) {
        views.back()->removeFromSuperview();
        views.pop_back();
    }
}

// Takes every page's views off screen and breaks the links in both directions, node by node, so
// the old chain is dropped before a new one is built. The destructor also relies on this.
void QZSpringBoardView::tearDownChain() {
    for (auto node = firstNode_; node;) {
        for (auto& view : node->favoriteViewArray()) view->removeFromSuperview();
        node->favoriteViewArray().clear();
        auto next = node->next;
        if (next) next->setPrior(nullptr);
        node->next = nullptr;
        node = next;
    }
    firstNode_ = nullptr;
}

// Rebuilds the whole chain and its views from scratch. It returns the node whose 1-based index
// equals currentPage_, or the first page when none matches, as with currentPage_ 0 on the slide
// screen.
QZSpringBoardView::Node QZSpringBoardView::createViewWithModels(const Records& pageModels, const Records& bottomModels) {
    Records remaining;
    for (const auto& m : pageModels)
        if (m && !QZDataManager::judgeTheModel(*m, bottomModels)) remaining.push_back(m);
    tearDownChain();
    auto first = createDataLinkListWithDataModel(remaining);
    firstNode_ = first;
    Node result;
    long i = 0;
    for (auto node = first; node; node = node->next, ++i) {
        // i counts from 0, while node indices count from 1.
        handleView(loveScrollView_, node->favoriteViewArray(), i, node->favoriteModelArray(), false);
        if (i + 1 == currentPage_) result = node;
    }
    return result ? result : first;
}

// Builds a page chain from index 1. Models with a usable stored page go to that page in their
// input order. Those that find it full spill onward to later pages with room. Models without a
// usable page then fill pages from the first one forward. The page count is set to one more than
// the last page index.
QZSpringBoardView::Node QZSpringBoardView::createDataLinkListWithDataModel(const Records& models) {
    // Clamped to 1, because a size of 0 would make every page full and the spill loops would never
    // end.
    const long size = std::max(1L, onePageSize());
    auto first = std::make_shared<QZLinkList>();
    first->index = 1;
    Node last = first;
    long count = 2;
    // A page number past one page per model comes from no arrangement this screen stored.
    const long highestPage = static_cast<long>(models.size()) + 1;
    // An unset or out-of-range pageNum maps to 0. With 5 models, pageNum 7 is past the limit of 6
    // and so waits for the first free slot.
    const auto pageOf = [&](const QZModelAppCommonInfo& m) {
        const long p = static_cast<long>(m.pageNum.value_or(0));
        return p >= 1 && p <= highestPage ? p : 0;
    };

    Records sorted;
    for (const auto& m : models)
        if (m) sorted.push_back(m);
    // The stable sort puts waiting models first and keeps input order within a page. Ascending
    // pages mean the tail is always the highest page so far.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return pageOf(*a) < pageOf(*b); });

    const auto appendAfterLast = [&] {
        last = appendNode(last);
        count = last->index + 1;
    };
    Records waiting;
    std::vector<std::pair<std::shared_ptr<QZModelAppCommonInfo>, Node>> spilled;  // surplus of full pages
    for (const auto& m : sorted) {
        const long page = pageOf(*m);
        QZLOGF("pageNum %ld", static_cast<long>(m->pageNum.value_or(0)));
        if (page < 1) {
            waiting.push_back(m);
            continue;
        }
        while (last->index < page) appendAfterLast();
        Node node = first;
        while (node->index != page) node = node->next;
        // A model aimed at a full page is held back, so every model naming a page is placed before
        // any surplus takes room elsewhere.
        if (static_cast<long>(node->favoriteModelArray().size()) >= size) spilled.emplace_back(m, node);
        else node->favoriteModelArray().push_back(m);
    }

    // The surplus of an overfilled page goes to the following pages with room.
    for (const auto& [m, from] : spilled) {
        Node node = from;
        while (static_cast<long>(node->favoriteModelArray().size()) >= size) {
            // Appending moves count, so a new page also raises the page count.
            if (!node->next) appendAfterLast();
            node = node->next;
        }
        node->favoriteModelArray().push_back(m);
    }

    // With no versionRequest_, the recommendation list is empty and no reordering happens.
    const auto& recommended =
        versionRequest_ ? versionRequest_->appRecomandArray() : Records{};
    // inHand only moves forward, so waiting models fill the gaps left on earlier pages in order.
    Node inHand = first;
    for (const auto& m : waiting) {
        while (static_cast<long>(inHand->favoriteModelArray().size()) >= size) {
            if (!inHand->next) appendAfterLast();
            inHand = inHand->next;
        }
        auto& page = inHand->favoriteModelArray();
        page.push_back(m);
        if (recommended.empty() || !recommended.front()) continue;
        const auto& leader = *recommended.front();
        // If the page now holds a model with the same package as the first recommended record and
        // marked "YES", it is swapped into slot 0. For example, [A, B, R] becomes [R, B, A].
        for (std::size_t slot = 0; slot < page.size(); ++slot) {
            const auto& candidate = page[slot];
            if (samePackage(*candidate, leader) && candidate->isRecommend && *candidate->isRecommend == "YES") {
                if (slot != 0) std::swap(page[0], page[slot]);
                break;
            }
        }
    }
    setPageCount(count);
    return first;
}

// Links a new node after the given one, with the next index, or index 1 when none is given.
// Callers pass the tail.
QZSpringBoardView::Node QZSpringBoardView::appendNode(const Node& node) {
    auto added = std::make_shared<QZLinkList>();
    added->setPrior(node);
    added->index = node ? node->index + 1 : 1;
    if (node) node->next = added;
    return added;
}

// Maps a global icon index to its 1-based page and finds that node. It walks backward through
// prior when the page lies before start. With size 20, index 45 gives page 3. It returns null when
// the page is not reached.
QZSpringBoardView::Node QZSpringBoardView::listFromIndex(const Node& start, long globalIndex) const {
    const long size = std::max(1L, onePageSize());
    const long target = globalIndex / size + 1;
    const bool backward = start && target < start->index;
    for (Node node = start; node; node = backward ? node->prior() : node->next)
        if (node->index == target) return node;
    return nullptr;
}

// Renumbers nodes consecutively from start and writes the new number into each model's pageNum, so
// stored pages follow the chain.
void QZSpringBoardView::modifyListNodeParaFromCurrentToEnd(const Node& start, long startIndex) {
    long k = startIndex;
    for (Node node = start; node; node = node->next, ++k) {
        node->index = k;
        for (auto& m : node->favoriteModelArray()) m->pageNum = k;
    }
}

// Rewinds to the head first, so any node of the chain yields all page models in page order.
QZSpringBoardView::Records QZSpringBoardView::getModelArrayFromList(const Node& anyNode) {
    Node node = anyNode;
    while (node && node->prior()) node = node->prior();
    Records all;
    for (; node; node = node->next)
        all.insert(all.end(), node->favoriteModelArray().begin(), node->favoriteModelArray().end());
    return all;
}

// Removes empty pages but keeps a sole page. An empty tail is cut and the walk stops. An empty
// middle or head page is unlinked, and currentNode_ and firstNode_ move to a neighbour.
void QZSpringBoardView::deleteBlankScreen() {
    long kept = 0;
    bool removedAny = false;
    std::optional<long> firstRemovedIndex;
    Node beforeFirstRemoved;
    for (Node node = firstNode_; node;) {
        Node next = node->next;
        Node prior = node->prior();
        if (!node->favoriteModelArray().empty() || (!prior && !next)) {
            ++kept;
        } else if (!next) {
            if (currentNode_ == node) currentNode_ = prior;
            if (prior) prior->next = nullptr;
            node->setPrior(nullptr);
            removedAny = true;
            break;
        } else {
            if (prior) prior->next = next;
            next->setPrior(prior);
            if (currentNode_ == node) currentNode_ = next;
            if (firstNode_ == node) firstNode_ = next;
            node->next = nullptr;
            node->setPrior(nullptr);
            // Only the first removed position matters: renumbering from there covers every later
            // page.
            if (!firstRemovedIndex) {
                firstRemovedIndex = node->index;
                beforeFirstRemoved = prior;
            }
            removedAny = true;
        }
        node = next;
    }
    if (!removedAny) return;
    // The count stays one more than the pages kept, matching the page count used everywhere.
    setPageCount(kept + 1);
    // When only the tail was cut, no index changed, so nothing is renumbered.
    if (firstRemovedIndex)
        modifyListNodeParaFromCurrentToEnd(beforeFirstRemoved ? beforeFirstRemoved->next : firstNode_,
                                           *firstRemovedIndex);
    if (currentNode_) setCurrentPage(currentNode_->index);
    // Page icons move to their new slots with animation; the dock is left as it is.
    layoutIconsExcludingBottom(true);
}

// Tags are recomputed from page order: page 2, slot 3 and size 20 give tag 23. This is the same
// numbering as the slot frames.
void QZSpringBoardView::updateTags() {
    const long size = onePageSize();
    for (Node node = firstNode_; node; node = node->next) {
        auto& views = node->favoriteViewArray();
        for (std::size_t i = 0; i < views.size(); ++i) {
            const long tag = (node->index - 1) * size + static_cast<long>(i);
            views[i]->setTag(tag);
            QZLOGF("updateTags tag %ld", tag);
        }
    }
    for (std::size_t k = 0; k < bottomViewArray_.size(); ++k)
        bottomViewArray_[k]->setTag(kDockTagBase + static_cast<long>(k));
}
