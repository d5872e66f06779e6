#pragma once

// The older application detail: the same screen as the live detail (request,
// reply, install flow, install-state ticks, delete item, removed page), with
// its page laid out by frames on one scroll view instead of a table:
//   header          icon, name, "V<version>     <size>B", the tags
//   introduction    folded to about four lines ("....." and an arrow); a tap
//                   on it unfolds and folds it again
//   latest news     the same (no such section for an H5 application)
//   notices         the policy's notices, four shown, the rest behind an arrow
//   delivery        eight rows of the record's facts
// and, fixed below the page, a bar with the operation button. The page is
// built when a detail reply arrives (and again on rotation); nothing shows
// before but the title. The sections below a fold move when it changes.
//
// Its creator sets "appInfoModel" and "appState", as for the live detail.
// Main thread only.

#include <memory>
#include <string>

#include "controllers/applist/controllers/QZAppDetailController2010.h"

namespace ui {
class Control;
class Label;
class ScrollView;
class TextView;
class View;
}  // namespace ui

class QZNewAppDetailViewController : public QZAppDetailController2010 {
public:
    // Tags of the page's views.
    static constexpr long kBottomBarTag = 1001, kIntroductionArrowTag = 30001, kNewsArrowTag = 30002,
                          kNoticeArrowTag = 30003, kFirstNoticeTag = 500;

    QZNewAppDetailViewController();

    // Registers the class under "QZNewAppDetailViewController" (a kind of the
    // live detail, whose "appInfoModel" and "appState" it takes).
    static void registerClass();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The page is built again at the new size (once a reply built it).
    void viewWillTransitionToSize(ui::Size size) override;

    // Builds the whole page for a page of `size` from the record.
    void createTheViewOfNewAppDetailcontroller(ui::Size size);
    // The page and the bar follow a status bar that grew or shrank.
    void callInFrameAdjust();

    // The fold toggles, each the action of the clear button over its part.
    void showTheAllIntruduction(ui::Control& sender);
    void showTheAllUpdateView(ui::Control& sender);
    void showTheNoticeView(ui::Control& sender);

    // ---- the page, for whoever looks at it
    std::shared_ptr<ui::ScrollView> BgScrollView() const { return BgScrollView_; }
    std::shared_ptr<ui::TextView> intrTextView() const { return intrTextView_; }
    std::shared_ptr<ui::View> upDateView() const { return upDateView_; }
    std::shared_ptr<ui::TextView> upDatetextView() const { return upDatetextView_; }
    std::shared_ptr<ui::View> noticeView() const { return noticeView_; }
    std::shared_ptr<ui::View> publishView() const { return publishView_; }
    // YES while the introduction (the latest news) shows its folded form.
    bool isMoreInfo() const { return isMoreInfo_; }
    bool isMoreNews() const { return isMoreNews_; }

    // The scroll area's height below the navigation bar and above the bar:
    // the page's height less 64 and 50, less 20 more for a status bar other
    // than 20 points high and 20 more on a notched screen.
    static double pageHeight(double height);

protected:
    void loadPageViews() override {}
    void showRecord() override;
    void removePageViews() override;

private:
    // The introduction or the latest news on its text view, whole or folded,
    // in the texts' look, its height fitted; `folded` says whether it folds.
    void showText(ui::TextView& view, const std::string& text, bool& folded, bool fold);
    // The arrow of a fold with its tag, at (width − 25, height − `fromBottom`) of its view.
    void placeArrow(ui::View& holder, long tag, bool folded, double fromBottom);
    // Stacks the notices and the delivery information under the latest news, and sizes the page.
    void restack();
    double screenWidth() const;

    std::shared_ptr<ui::ScrollView> BgScrollView_;
    std::shared_ptr<ui::TextView> intrTextView_;
    std::shared_ptr<ui::View> upDateView_;
    std::shared_ptr<ui::TextView> upDatetextView_;
    std::shared_ptr<ui::View> noticeView_;
    std::shared_ptr<ui::View> publishView_;
    std::shared_ptr<ui::View> bottomBar_;
    std::shared_ptr<ui::Label> lastNoticeLabel_;
    bool isMoreInfo_ = false;
    bool isMoreNews_ = false;
    bool pageBuilt_ = false;
};
