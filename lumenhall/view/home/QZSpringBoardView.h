#pragma once

// The body of the home screen: a horizontally paged scroller whose page 0
// holds the side panel and whose pages 1 to n hold grids of application
// icons, a dock at the bottom, the page dots above it and a title on the
// first icon page.
//
// Geometry: a cell is 75 × 90. A page has 4 rows on a 320-point-wide screen,
// else 5, and rowIconCount columns; the column gap and the row gap follow
// from the screen's size at construction. Slot k of all pages is allFrame()[k]
// (the first icon page 10 points lower); dock slot k is bottomFrameArr()[k].
// Icons carry their slot as tag: (page − 1) × onePageSize + slot on pages,
// 10000 + slot in the dock.
//
// Placement (setModels): applications land on their stored page (pageNum),
// else on the first page with room, the first recommended application moved
// to slot 0 of the page being filled; the app-center and settings icons are
// added when missing (to a dock of fewer than 3, else after the pages). A
// pageNum beyond one page per model (model count + 1) counts as none; a page
// named by more models than it holds spills the surplus to the following
// pages. The page count is kept in the settings store.
//
// The springboard is the icons' delegate and holds the home delegate weakly
// and the version checker strongly. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/QZRecommendedApps.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "view/home/QZIndexRect.h"
#include "view/home/QZScreenIconView.h"

namespace ui {
class KeyframeAnimation;
class Label;
class PageControl;
}  // namespace ui

class DockView;
class QZLinkList;
class QZMainSliderView;
class QZModelAppCommonInfo;

class QZHomeSpringBoardDelegate {
public:
    virtual ~QZHomeSpringBoardDelegate() = default;
    virtual void passClickEventView(QZScreenIconView& icon, const std::shared_ptr<QZModelAppCommonInfo>& model) = 0;
    virtual void writeAppDataModelToDataBaseSpringBoardDelegate(
        const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& pageModels,
        const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& bottomModels) = 0;
};

class QZSpringBoardView : public ui::View,
                          public QZScreenIconDelegate,
                          public QZScreenIconLongGestureDelegate,
                          public ui::ScrollViewDelegate,
                          public ui::GestureRecognizerDelegate {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    using Node = std::shared_ptr<QZLinkList>;
    static constexpr double kCellWidth = 75, kCellHeight = 90;
    static constexpr long kDockTagBase = 10000;
    static constexpr const char* kRockingKey = "rocking";
    static constexpr const char* kAppCenterName = "应用商店";
    static constexpr const char* kSettingsName = "设置中心";

    // initWithRowIconCount:isLand: (a zero frame; the creator sizes it).
    static std::shared_ptr<QZSpringBoardView> create(long cols, bool isLand);
    QZSpringBoardView();
    ~QZSpringBoardView() override;

    // ---- layout
    void layoutSubviews() override;
    void layoutIconView();
    void layoutIconsExcludingBottom(bool excludeDock);

    // ---- pages
    long pageCount() const { return pageCount_; }
    void setPageCount(long n);
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long p);
    const Node& currentNode() const { return currentNode_; }
    void setCurrentNode(Node node) { currentNode_ = std::move(node); }
    // The first page of the chain (none before the first setModels).
    Node firstNode() const;

    // ---- geometry
    static bool isPortrait();
    static long getOnePageRomByDevice();
    long onePageSize() const;
    double spaceH() const { return spaceH_; }
    double rowGap() const { return rowGap_; }
    std::vector<QZIndexRect> getOnePageIconsFrameArrayWithRowNumber(long rows) const;
    const std::vector<QZIndexRect>& portraitFrameArray();
    const std::vector<QZIndexRect>& landscapeFrameArray();
    const std::vector<QZIndexRect>& iconsOnePageFrameArray();
    std::vector<QZIndexRect> allIconFrames();
    const std::vector<QZIndexRect>& portraitAllFrameArray();
    const std::vector<QZIndexRect>& landscapeAllFrameArray();
    const std::vector<QZIndexRect>& allFrame();

    // ---- dock
    void initBottomModelArray();
    // The x centres of n = 1 to 3 dock icons in the current orientation; nullopt for any other n.
    std::optional<std::vector<double>> bottomModelArrForCount(long n) const;
    long bottomModelCount() const { return bottomModelCount_; }
    void setBottomModelCount(long n);
    const std::vector<QZIndexRect>& portraitBottomFrameArr() const { return portraitBottomFrameArr_; }
    const std::vector<QZIndexRect>& landscapeBottomFrameArr() const { return landscapeBottomFrameArr_; }
    const std::vector<QZIndexRect>& bottomFrameArr() const;
    const Records& bottomModelArr() const { return bottomModelArr_; }
    const std::vector<std::shared_ptr<QZScreenIconView>>& bottomViewArray() const { return bottomViewArray_; }

    // ---- placement (pages and icons)
    void setModels(const Records& pageModels, const Records& bottomModels);
    Node createViewWithModels(const Records& pageModels, const Records& bottomModels);
    Node createDataLinkListWithDataModel(const Records& models);
    void handleView(const std::shared_ptr<ui::View>& container, std::vector<std::shared_ptr<QZScreenIconView>>& views,
                    long pageIndex, const Records& models, bool isBottom);
    static Node appendNode(const Node& node);
    Node listFromIndex(const Node& start, long globalIndex) const;
    void modifyListNodeParaFromCurrentToEnd(const Node& start, long startIndex);
    static Records getModelArrayFromList(const Node& anyNode);
    void deleteBlankScreen();
    void updateTags();

    // ---- services of the home screen
    double firstIconCenterY() const;
    void refreshTitle();
    void updateBadgeWithNumber(long n);
    std::shared_ptr<QZMainSliderView> slideMainView();
    void refreshSlideViewDataWith(const Records& installed);
    void refreshSlideViewMessageWith(const Records& updates, const Records& recommended, const Records& installed);
    void adjustThePhoneStateChange() {}

    // ---- icon delegates: a tap goes on to the home delegate; a long press
    // starts edit mode and drags the icon (QZSpringBoardView+Drag.cpp).
    //
    // The drag: a floating copy of the icon follows the finger in the window
    // while the page icons rock. Only a finger that has nearly come to rest
    // (under 10 points since the last report) rearranges: the icons make room
    // at the slot under the copy, on the current page or in the dock (at most
    // 4 icons; the dock zone is the bottom 95 points of the screen); a full
    // page pushes its last icon on to the next page. Near the left or right
    // edge the page turns, at most once a second, never onto the side panel;
    // at the right edge of the last page a new page is appended unless the
    // dragged icon is the page's only one. Lifting the finger settles the copy
    // over 0.5 seconds, removes empty pages, gives every page model its page
    // (pageNum), hands every page model and the dock models to the home
    // delegate and ends edit mode; a cancelled gesture
    // ends edit mode and stores nothing.
    void pushPageOfLoveIconView(QZScreenIconView& icon, const std::shared_ptr<QZModelAppCommonInfo>& model) override;
    void intoEditingModeOfLoveIconView(QZScreenIconView& icon) override;
    void longGestureStateBegin(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) override;
    void longGestureStateMove(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) override;
    void longGestureStateEnd(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) override;
    void longGestureStateCancel(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) override;

    // ---- edit mode and the drag's steps
    static constexpr double kDockZoneHeight = 95;
    static constexpr double kEdgeStripWidth = 40;
    static constexpr double kRestingSpeed = 10;  // points between two reports
    // Every page icon rocks (dock icons do not) / stops rocking.
    void showEditButton();
    void doneButtonAction();
    // The slot for a point (content coordinates of the scroller; window
    // coordinates in the dock): a global index, 10000 + dock slot, or -1.
    struct DropSlot {
        long toIndex = -1;
        bool isFolder = false;
    };
    DropSlot toIndexWithPoint(ui::Point q, bool toBottom, QZScreenIconView& icon);
    // Turns the page when the point lies in an edge strip and a turn is allowed now.
    void toPageWithPoint(ui::Point q);
    // Distance from the last reported window point.
    double fingerMoveSpeadWithPoint(ui::Point p) const;
    // Puts the icon at the slot of a full page; the page's last icon moves on
    // to slot 0 of the next page (cascading, a new last page when needed).
    void iconViewMoveToFullNode(const std::shared_ptr<QZScreenIconView>& icon, const Node& node, long slot);

    // ---- scrolling
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // ---- plain fields
    std::weak_ptr<QZHomeSpringBoardDelegate> springBoardHomeDelegate() const { return springBoardHomeDelegate_; }
    void setSpringBoardHomeDelegate(std::weak_ptr<QZHomeSpringBoardDelegate> d) {
        springBoardHomeDelegate_ = std::move(d);
    }
    long rowIconCount() const { return rowIconCount_; }
    void setRowIconCount(long n) { rowIconCount_ = n; }
    // The keeper of the recommended applications (the home screen's new-version check).
    const std::shared_ptr<QZRecommendedApps>& versionRequest() const { return versionRequest_; }
    void setVersionRequest(std::shared_ptr<QZRecommendedApps> r) { versionRequest_ = std::move(r); }
    const std::shared_ptr<ui::ScrollView>& loveScrollView() const { return loveScrollView_; }
    const std::shared_ptr<ui::PageControl>& lovePageControl() const { return lovePageControl_; }
    const std::shared_ptr<DockView>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<QZScreenIconView>& appCenterIconView() const { return appCenterIconView_; }
    const std::shared_ptr<ui::KeyframeAnimation>& rockAnimation() const { return rockAnimation_; }
    bool isOpen() const { return isOpen_; }
    bool isDraw() const { return isDraw_; }
    void setIsDraw(bool d) { isDraw_ = d; }
    bool isEdit() const { return isEdit_; }
    void setIsEdit(bool e) { isEdit_ = e; }
    long loveFromIndex() const { return loveFromIndex_; }
    void setLoveFromIndex(long i) { loveFromIndex_ = i; }
    const std::shared_ptr<QZScreenIconView>& drawLoveIconView() const { return drawLoveIconView_; }
    void setDrawLoveIconView(std::shared_ptr<QZScreenIconView> v) { drawLoveIconView_ = std::move(v); }
    bool fromBottom() const { return fromBottom_; }
    long startIndex() const { return startIndex_; }
    ui::Point lastPoint() const { return lastPoint_; }
    ui::Point previousWindowMovePoint() const { return previousWindowMovePoint_; }
    void setPreviousWindowMovePoint(ui::Point p) { previousWindowMovePoint_ = p; }

private:
    void build(long cols, bool isLand);
    void placeDockAndDots(double x);
    void tearDownChain();
    static std::optional<ui::Rect> slotRect(const std::vector<QZIndexRect>& slots, long index);
    // Every page icon, first page first.
    std::vector<std::shared_ptr<QZScreenIconView>> allPageIcons() const;

    Records bottomModelArr_;
    std::vector<std::shared_ptr<QZScreenIconView>> bottomViewArray_;
    ui::Point lastPoint_;
    std::shared_ptr<ui::ScrollView> loveScrollView_;
    std::shared_ptr<ui::PageControl> lovePageControl_;
    std::shared_ptr<DockView> bottomView_;
    double cellViewW_ = kCellWidth, cellViewH_ = kCellHeight;
    double spaceH_ = 0;
    double rowGap_ = 0;  // this springboard's row gap, set at construction
    long startIndex_ = 0;
    bool isOpen_ = false;
    double portraitBottomModelArr1_[1] = {}, portraitBottomModelArr2_[2] = {}, portraitBottomModelArr3_[3] = {};
    double landscapeBottomModelArr1_[1] = {}, landscapeBottomModelArr2_[2] = {}, landscapeBottomModelArr3_[3] = {};
    bool fromBottom_ = false;
    std::shared_ptr<ui::KeyframeAnimation> rockAnimation_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<QZScreenIconView> appCenterIconView_;
    bool isDraw_ = false;
    bool isEdit_ = false;
    std::weak_ptr<QZHomeSpringBoardDelegate> springBoardHomeDelegate_;
    long rowIconCount_ = 0;
    long currentPage_ = 0;
    std::shared_ptr<QZRecommendedApps> versionRequest_;
    std::shared_ptr<QZScreenIconView> drawLoveIconView_;
    long loveFromIndex_ = 0;
    std::shared_ptr<QZMainSliderView> slideMainView_;
    std::vector<QZIndexRect> portraitBottomFrameArr_, landscapeBottomFrameArr_;
    Node currentNode_;
    Node firstNode_;  // keeps the chain alive (successors are held by their predecessors)
    long pageCount_ = 0;
    std::optional<std::vector<QZIndexRect>> portraitAllFrameArray_, landscapeAllFrameArray_;
    long bottomModelCount_ = 0;
    std::optional<std::vector<QZIndexRect>> portraitFrameArray_, landscapeFrameArray_;
    ui::Point previousWindowMovePoint_;
};
