/*
 * Builds and lays out the springboard: a paging scroll view whose first screen holds the slide
 * view and whose later screens hold the icon pages, plus page dots and a dock. build derives the
 * gaps and dock centres from the screen size. Slot frames are cached per orientation and dropped
 * whenever the page count changes, because slots exist for pageCount_ - 1 icon pages. The scroll
 * callbacks set the current page, which moves currentNode_ along the page chain. Dock frames are
 * rebuilt only when the number of dock icons changes.
 */
#include "view/home/QZSpringBoardView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/home/DockView.h"
#include "view/home/QZLinkList.h"
#include "view/home/leftSlide/QZMainSliderView.h"

namespace {
ui::Size screenSize() { return ui::Screen::main().bounds().size; }
constexpr double kDockHeight = 95;
}  // namespace

QZSpringBoardView::QZSpringBoardView() = default;

QZSpringBoardView::~QZSpringBoardView() { tearDownChain(); }

std::shared_ptr<QZSpringBoardView> QZSpringBoardView::create(long cols, bool isLand) {
    auto board = std::make_shared<QZSpringBoardView>();
    board->build(cols, isLand);
    return board;
}

// Must run once, before any layout. spaceH_ is set before initBottomModelArray, which reads it.
void QZSpringBoardView::build(long cols, bool isLand) {
    isOpen_ = true;
    cellViewW_ = kCellWidth;
    cellViewH_ = kCellHeight;
    rowIconCount_ = cols;
    const auto screen = screenSize();
    const double W = screen.width, H = screen.height;
    const double rows = static_cast<double>(getOnePageRomByDevice());
    // The height left after 120 points at the bottom, 64 points at the top and the cell rows is
    // shared among rows + 1 equal gaps.
    rowGap_ = (H - 120 - 64 - kCellHeight * rows) / (rows + 1);
    // Columns and rows span the short side in portrait and the long side in landscape. For a
    // 375-point side, 4 columns and 60-point cells, the gap is (375 - 240) / 5 = 27.
    const double S = isLand ? std::max(W, H) : std::min(W, H);
    spaceH_ = (S - kCellWidth * static_cast<double>(cols)) / static_cast<double>(cols + 1);
    initBottomModelArray();

    loveScrollView_ = std::make_shared<ui::ScrollView>(ui::Screen::main().bounds());
    loveScrollView_->setPagingEnabled(true);
    loveScrollView_->setShowsHorizontalScrollIndicator(false);
    loveScrollView_->setShowsVerticalScrollIndicator(false);
    loveScrollView_->setDelegate(sharedAs<QZSpringBoardView>());
    addSubview(loveScrollView_);
    // Added first, at the scroll view's origin, the slide view fills screen 0; title and icon
    // slots start at x = W.
    loveScrollView_->addSubview(slideMainView());

    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFont(ui::Font::systemFont(17));
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setText(QZLocalizedString("QZSpringboard_workspace"));
    loveScrollView_->addSubview(titleLabel_);

    lovePageControl_ = std::make_shared<ui::PageControl>();
    lovePageControl_->setPageIndicatorTintColor(ui::Color::lightGray());
    lovePageControl_->setCurrentPageIndicatorTintColor(ui::Color{0, 0.48, 0.88, 1});
    // The dots do not respond to touch; only scrolling changes the page.
    lovePageControl_->setUserInteractionEnabled(false);
    addSubview(lovePageControl_);

    const long stored = QZLocalPersistenceUtil::sharedInstance().pageCount().value_or(0);

    bottomView_ = std::make_shared<DockView>();
    addSubview(bottomView_);

    // A ±3° rock lasting 0.2 s repeats indefinitely through FLT_MAX and stays after completion.
    // layoutIconsExcludingBottom removes it from dock views by kRockingKey.
    rockAnimation_ = ui::KeyframeAnimation::withKeyPath("transform.rotation");
    const double angle = 3.0 / 180.0 * M_PI;
    rockAnimation_->values = {-angle, angle, -angle};
    rockAnimation_->duration = 0.2;
    rockAnimation_->repeatCount = FLT_MAX;
    rockAnimation_->removedOnCompletion = false;

    // At least 2 pages: the slide screen plus one icon page.
    setPageCount(stored < 2 ? 2 : stored);
}

// ---- geometry

bool QZSpringBoardView::isPortrait() {
    const auto s = screenSize();
    return s.width < s.height;
}

// 4 rows on a 320-point-wide screen, otherwise 5.
long QZSpringBoardView::getOnePageRomByDevice() { return screenSize().width == 320 ? 4 : 5; }

// Rows times columns, for example 5 × 4 = 20 slots.
long QZSpringBoardView::onePageSize() const { return getOnePageRomByDevice() * rowIconCount_; }

// x starts one screen width in, because screen 0 is the slide view; y starts at 50. Slot index is
// row × columns + col.
std::vector<QZIndexRect> QZSpringBoardView::getOnePageIconsFrameArrayWithRowNumber(long rows) const {
    const double W = screenSize().width;
    std::vector<QZIndexRect> slots;
    for (long row = 0; row < rows; ++row)
        for (long col = 0; col < rowIconCount_; ++col) {
            const ui::Rect rect(W + spaceH_ + (kCellWidth + spaceH_) * static_cast<double>(col),
                                50 + (kCellHeight + rowGap_) * static_cast<double>(row), kCellWidth, kCellHeight);
            slots.push_back(QZIndexRect::initWithIndex(row * rowIconCount_ + col, rect));
        }
    return slots;
}

// Computed once, on first use, with the width of that moment.
const std::vector<QZIndexRect>& QZSpringBoardView::portraitFrameArray() {
    if (!portraitFrameArray_) portraitFrameArray_ = getOnePageIconsFrameArrayWithRowNumber(getOnePageRomByDevice());
    return *portraitFrameArray_;
}

const std::vector<QZIndexRect>& QZSpringBoardView::landscapeFrameArray() {
    if (!landscapeFrameArray_) landscapeFrameArray_ = getOnePageIconsFrameArrayWithRowNumber(getOnePageRomByDevice());
    return *landscapeFrameArray_;
}

const std::vector<QZIndexRect>& QZSpringBoardView::iconsOnePageFrameArray() {
    return isPortrait() ? portraitFrameArray() : landscapeFrameArray();
}

// Repeats one page's slots for pageCount_ - 1 pages, each shifted right by W. The first icon page
// is moved down 10 points. Entry p × size + j sits at vector position p × size + j, so a tag
// indexes it directly. With size 20, p 1 and j 2 give slot 22.
std::vector<QZIndexRect> QZSpringBoardView::allIconFrames() {
    const double W = screenSize().width;
    const auto& page = iconsOnePageFrameArray();
    const long size = onePageSize();
    std::vector<QZIndexRect> slots;
    slots.reserve(static_cast<std::size_t>(std::max<long>(0, pageCount_ - 1)) * page.size());
    for (long p = 0; p <= pageCount_ - 2; ++p)
        for (std::size_t j = 0; j < page.size(); ++j) {
            ui::Rect rect = page[j].iconRect;
            rect.origin.x += W * static_cast<double>(p);
            if (p == 0) rect.origin.y += 10;
            slots.push_back(QZIndexRect::initWithIndex(p * size + static_cast<long>(j), rect));
        }
    return slots;
}

// Dropped by setPageCount and rebuilt here on next access.
const std::vector<QZIndexRect>& QZSpringBoardView::portraitAllFrameArray() {
    if (!portraitAllFrameArray_) portraitAllFrameArray_ = allIconFrames();
    return *portraitAllFrameArray_;
}

const std::vector<QZIndexRect>& QZSpringBoardView::landscapeAllFrameArray() {
    if (!landscapeAllFrameArray_) landscapeAllFrameArray_ = allIconFrames();
    return *landscapeAllFrameArray_;
}

const std::vector<QZIndexRect>& QZSpringBoardView::allFrame() {
    return isPortrait() ? portraitAllFrameArray() : landscapeAllFrameArray();
}

std::optional<ui::Rect> QZSpringBoardView::slotRect(const std::vector<QZIndexRect>& slots, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return std::nullopt;
    return slots[static_cast<std::size_t>(index)].iconRect;
}

// ---- dock

void QZSpringBoardView::initBottomModelArray() {
    // Stores dock icon centre x values for 1, 2 or 3 icons in each orientation. C is the short
    // side in portrait and the long side in landscape. Two icons sit at C/2 ∓ (sp + a)/2; three at
    // C/2 - a - sp, C/2 and C/2 + a + sp.
    const auto s = screenSize();
    const double a = kCellWidth, sp = spaceH_;
    const auto fill = [&](double C, double* one, double* two, double* three) {
        one[0] = C / 2;
        two[0] = (C - sp - a) / 2;
        two[1] = (C + sp + a) / 2;
        three[0] = C / 2 - a - sp;
        three[1] = C / 2;
        three[2] = C / 2 + a + sp;
    };
    fill(std::min(s.width, s.height), portraitBottomModelArr1_, portraitBottomModelArr2_, portraitBottomModelArr3_);
    fill(std::max(s.width, s.height), landscapeBottomModelArr1_, landscapeBottomModelArr2_, landscapeBottomModelArr3_);
}

// Counts other than 1–3 give nullopt.
std::optional<std::vector<double>> QZSpringBoardView::bottomModelArrForCount(long n) const {
    const bool portrait = isPortrait();
    switch (n) {
        case 1: {
            const double* v = portrait ? portraitBottomModelArr1_ : landscapeBottomModelArr1_;
            return std::vector<double>(v, v + 1);
        }
        case 2: {
            const double* v = portrait ? portraitBottomModelArr2_ : landscapeBottomModelArr2_;
            return std::vector<double>(v, v + 2);
        }
        case 3: {
            const double* v = portrait ? portraitBottomModelArr3_ : landscapeBottomModelArr3_;
            return std::vector<double>(v, v + 3);
        }
        default: return std::nullopt;
    }
}

// Rebuilds the dock frames for both orientations, but only when the count changes. One to three
// icons are 75 × 75 and centred. With C 375, a 60, sp 15 and n 2: x0 = (375 - 120 - 15) / 2 = 120,
// and the second icon starts at 195. Four icons start at sp. Any other count leaves both arrays
// empty, so dock views keep their frames.
void QZSpringBoardView::setBottomModelCount(long n) {
    if (n == bottomModelCount_) return;
    portraitBottomFrameArr_.clear();
    landscapeBottomFrameArr_.clear();
    bottomModelCount_ = n;
    const auto s = screenSize();
    const double a = kCellWidth, sp = spaceH_;
    const auto build = [&](double C, bool landscape, std::vector<QZIndexRect>& out) {
        if (n >= 1 && n <= 3) {
            const double count = static_cast<double>(n);
            const double x0 = (C - count * a - (count - 1) * sp) / 2;
            for (long k = 0; k < n; ++k)
                out.push_back(QZIndexRect::initWithIndex(
                    kDockTagBase + k, {x0 + (a + sp) * static_cast<double>(k), (kDockHeight - 75) / 2, 75, 75}));
        } else if (n == 4) {
            // In landscape the four-icon row is moved in by half the side difference.
            const double start = landscape ? std::abs(s.width - s.height) / 2 : 0;
            for (long k = 0; k < 4; ++k)
                out.push_back(QZIndexRect::initWithIndex(
                    kDockTagBase + k, {start + sp + (a + sp) * static_cast<double>(k), (kDockHeight - kCellHeight) / 2,
                                       kCellWidth, kCellHeight}));
        }
    };
    build(std::min(s.width, s.height), false, portraitBottomFrameArr_);
    build(std::max(s.width, s.height), true, landscapeBottomFrameArr_);
}

const std::vector<QZIndexRect>& QZSpringBoardView::bottomFrameArr() const {
    return isPortrait() ? portraitBottomFrameArr_ : landscapeBottomFrameArr_;
}

// ---- layout

void QZSpringBoardView::placeDockAndDots(double x) {
    // The dock sits at the bottom, 20 points higher when the stored navigation flag is set; the
    // dots sit 120 points above the bottom.
    const double H = bounds().height(), W = bounds().width();
    const bool raised = QZLocalPersistenceUtil::sharedInstance().isNavgationChanged();
    bottomView_->setFrame({x, H - kDockHeight - (raised ? 20 : 0), W, kDockHeight});
    lovePageControl_->setFrame({x, H - 120, W, 20});
}

void QZSpringBoardView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    loveScrollView_->setFrame(bounds());
    slideMainView()->setFrame(bounds());
    titleLabel_->setFrame({W, 25, W, 35});
    // On the slide screen (offset 0) x is W, so the dock and dots wait one screen to the right.
    // They slide in as page 1 is reached and then stay at 0. With W 375 and offset 187.5, x is
    // 187.5.
    placeDockAndDots(std::max(W - loveScrollView_->contentOffset().x, 0.0));
    loveScrollView_->setContentSize({W * static_cast<double>(pageCount_), H});
    // A page being swiped to settles by itself (the scroll callbacks set the
    // current page); a layout pass in between, e.g. after a refresh of the
    // icons, would throw it back.
    if (!loveScrollView_->isDragging() && !loveScrollView_->isDecelerating())
        loveScrollView_->setContentOffset({W * static_cast<double>(currentPage_), 0}, false);
    layoutIconView();
}

// Places each page view at its slot by (index - 1) × size + i, and each dock view at its dock
// slot. Views with no slot keep their frames.
void QZSpringBoardView::layoutIconView() {
    const long size = onePageSize();
    for (auto node = firstNode(); node; node = node->next) {
        auto& views = node->favoriteViewArray();
        for (std::size_t i = 0; i < views.size(); ++i)
            if (auto rect = slotRect(allFrame(), (node->index - 1) * size + static_cast<long>(i)))
                views[i]->setFrame(*rect);
    }
    for (std::size_t k = 0; k < bottomViewArray_.size(); ++k)
        if (auto rect = slotRect(bottomFrameArr(), static_cast<long>(k))) bottomViewArray_[k]->setFrame(*rect);
}

// Each page gets its own 0.25 s animation. The blocks hold the board only weakly, so a board
// released meanwhile is skipped. Tags are rewritten together with the frames.
void QZSpringBoardView::layoutIconsExcludingBottom(bool excludeDock) {
    std::weak_ptr<QZSpringBoardView> weak = sharedAs<QZSpringBoardView>();
    for (auto node = firstNode(); node; node = node->next) {
        ui::View::animate(0.25, [weak, node] {
            auto self = weak.lock();
            if (!self) return;
            const long size = self->onePageSize();
            auto& views = node->favoriteViewArray();
            for (std::size_t i = 0; i < views.size(); ++i) {
                const long tag = (node->index - 1) * size + static_cast<long>(i);
                views[i]->setTag(tag);
                if (auto rect = slotRect(self->allFrame(), tag)) views[i]->setFrame(*rect);
                const auto& model = views[i]->loveIconModel();
                QZLOGF("layoutIcons tag %ld %s", tag, model && model->appName ? model->appName->c_str() : "");
            }
        });
    }
    if (excludeDock) return;
    ui::View::animate(0.25, [weak] {
        auto self = weak.lock();
        if (!self) return;
        for (std::size_t k = 0; k < self->bottomViewArray_.size(); ++k) {
            auto& view = self->bottomViewArray_[k];
            // Dock views are given models again by position; dock views beyond the model list keep
            // their model.
            if (k < self->bottomModelArr_.size()) view->setLoveIconModel(self->bottomModelArr_[k]);
            if (auto rect = slotRect(self->bottomFrameArr(), static_cast<long>(k))) view->setFrame(*rect);
            view->layer()->removeAnimation(kRockingKey);
            const auto& model = view->loveIconModel();
            QZLOGF("layoutIcons bottom %s", model && model->appName ? model->appName->c_str() : "");
        }
    });
}

// ---- pages

void QZSpringBoardView::setPageCount(long n) {
    // An unchanged count returns early. Otherwise the slot caches are dropped, because their
    // number depends on pageCount_, and the count is persisted for the next build.
    if (n == pageCount_) return;
    portraitAllFrameArray_.reset();
    landscapeAllFrameArray_.reset();
    const auto s = screenSize();
    lovePageControl_->setNumberOfPages(n);
    loveScrollView_->setContentSize({s.width * static_cast<double>(n), s.height});
    QZLocalPersistenceUtil::sharedInstance().setPageCount(n);
    pageCount_ = n;
}

// The offset is animated only when the page changes. currentNode_ walks by the difference and
// stops at the chain's end: from index 2, page 4 takes two next steps. Page 0, the slide screen,
// leaves the node alone.
void QZSpringBoardView::setCurrentPage(long p) {
    if (p != currentPage_) {
        lovePageControl_->setCurrentPage(p);
        loveScrollView_->setContentOffset({loveScrollView_->frame().width() * static_cast<double>(p), 0}, true);
    }
    if (p != 0 && currentNode_ && p != currentNode_->index) {
        const bool forward = p > currentNode_->index;
        for (long steps = std::abs(p - currentNode_->index); steps > 0; --steps) {
            auto step = forward ? currentNode_->next : currentNode_->prior();
            if (!step) break;
            currentNode_ = step;
        }
    }
    currentPage_ = p;
    QZLOGF("currentPage index %ld %ld", p, currentNode_ ? currentNode_->index : 0L);
}

QZSpringBoardView::Node QZSpringBoardView::firstNode() const { return firstNode_; }

// ---- scrolling

void QZSpringBoardView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Keeps the dock and dots following the scroll with the same rule as placeDockAndDots.
    const double W = bounds().width();
    const double x = std::max(W - scrollView.contentOffset().x, 0.0);
    auto dock = bottomView_->frame();
    dock.origin.x = x;
    bottomView_->setFrame(dock);
    auto dots = lovePageControl_->frame();
    dots.origin.x = x;
    lovePageControl_->setFrame(dots);
}

void QZSpringBoardView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    // A drag that will decelerate is settled in scrollViewDidEndDecelerating instead. The page is
    // offset / W rounded down, and W > 0 avoids dividing by zero.
    if (willDecelerate) return;
    const double W = bounds().width();
    if (W > 0) setCurrentPage(static_cast<long>(scrollView.contentOffset().x / W));
}

void QZSpringBoardView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double W = bounds().width();
    if (W > 0) setCurrentPage(static_cast<long>(scrollView.contentOffset().x / W));
}

// ---- services of the home screen

double QZSpringBoardView::firstIconCenterY() const {
    // Uses the first view on the current page whose model has appProperty "1". Its picture centre
    // is added to the view's top, with 37.5 used when that centre is not positive or no such view
    // exists.
    if (currentNode_) {
        for (const auto& view : currentNode_->favoriteViewArray()) {
            const auto& model = view->loveIconModel();
            if (!model || !model->appProperty || *model->appProperty != "1") continue;
            const auto picture = view->iconImageView()->frame();
            const double centre = picture.y() + picture.height() / 2;
            return view->frame().y() + (centre > 0 ? centre : 37.5);
        }
    }
    return 37.5;
}

void QZSpringBoardView::refreshTitle() { titleLabel_->setText(QZLocalizedString("QZSpringboard_workspace")); }

// A reused view may now show another app, so the badge is set only while it still carries the app
// center tag. Negative numbers become 0.
void QZSpringBoardView::updateBadgeWithNumber(long n) {
    if (appCenterIconView_ && appCenterIconView_->systemAppTag() == QZScreenIconView::kAppCenterTag)
        appCenterIconView_->setBadgeNum(static_cast<std::uint64_t>(std::max(0L, n)));
}

std::shared_ptr<QZMainSliderView> QZSpringBoardView::slideMainView() {
    // Created on first use, and build adds it to the scroll view.
    if (!slideMainView_) slideMainView_ = QZMainSliderView::create(ui::Screen::main().bounds());
    return slideMainView_;
}

void QZSpringBoardView::refreshSlideViewDataWith(const Records& installed) {
    slideMainView()->refreshTheDataOfViewAfterRequestWith(installed);
}

void QZSpringBoardView::refreshSlideViewMessageWith(const Records& updates, const Records& recommended,
                                                    const Records& installed) {
    slideMainView()->refreshTheDataOfViewAfterRequestWithUpdateMessage(updates, recommended, installed);
}

void QZSpringBoardView::pushPageOfLoveIconView(QZScreenIconView& icon,
                                               const std::shared_ptr<QZModelAppCommonInfo>& model) {
    // Nothing happens once the delegate is gone.
    if (auto d = springBoardHomeDelegate_.lock()) d->passClickEventView(icon, model);
}
