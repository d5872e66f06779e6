// The alternative home screen's edit mode (the edit bar, the drag and swap
// with the order table rewritten at every swap, the deletion of a tile with
// its installed row), the two observations, and the server checks and the
// update notices it shares with the live home.
#include <algorithm>

#include "controllers/home/QZHomeTables.h"
#include "controllers/home/YbTileDrag.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"

using foundation::Value;
using qzhome::pkgOf;

namespace {

// A centred label with the localized text of `key` on a white background. It serves as both the
// edit bar's title and the done button's text.
std::shared_ptr<ui::Label> barLabel(const ui::Rect& frame, const std::string& key, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(QZLocalizedString(key));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::white());
    return label;
}

// Copies the tile pointers into a vector of their base view type, because reloadData takes views.
std::vector<std::shared_ptr<ui::View>> asViews(const std::vector<std::shared_ptr<YbButton>>& tiles) {
    return {tiles.begin(), tiles.end()};
}

}  // namespace

// ---- edit mode

void QZHomeVeyViewController::allBtnIsEditing(bool editing) {
    // Every non-null tile takes the flag. The bar below is built only when editing starts and no
    // bar exists yet, so a second long press adds no second bar.
    for (const auto& tile : selectedbtnArray_)
        if (tile) tile->setIsEditing(editing);
    if (!editing || headerEdittingView_) return;
    if (settingImageView_) settingImageView_->setHidden(true);  // its tap area still opens the settings

    const double W = ui::Screen::main().bounds().size.width;
    auto banner = outlets_.hearderImageView.lock();
    // The bar sits right under the banner's bottom edge. Without the banner it falls back to 0.58
    // of the screen width: for W = 375, B = 217.5.
    const double B = banner ? banner->frame().maxY() : 0.58 * W;
    auto bar = std::make_shared<ui::View>(ui::Rect{0, B, W, 44});
    bar->setAccessibilityIdentifier("headerEdittingView");
    bar->setBackgroundColor(ui::Color::white(253.0 / 255.0));
    // The title is 100 wide and centred: for W = 375 it starts at x = 137.5. The done button below
    // takes the rightmost 62.
    auto title = barLabel({(W - 100) / 2, 0, 100, 44}, "QZHomeViewController_operation_title", ui::Color::white(0.2));
    title->setFont(ui::Font::systemFont(17));
    bar->addSubview(title);
    auto done = std::make_shared<ui::Button>(ui::Rect{W - 62, 0, 62, 44});
    done->setAccessibilityIdentifier("finishEdittingButton");
    done->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    done->addTarget(
        std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>()),
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->finishTheEdtting(&sender);
        },
        ui::ControlEventTouchUpInside);
    done->addSubview(barLabel({0, 0, 62, 44}, "QZHomeViewController_operation_done", ui::Color::rgb(78, 161, 255)));
    bar->addSubview(done);
    // Kept so that finishTheEdtting can remove the bar, and so that allBtnIsEditing sees a bar
    // already exists.
    headerEdittingView_ = bar;
    view()->addSubview(bar);
}

// Leaves edit mode in three steps: it clears every tile's flag, removes and forgets the bar, and
// shows the settings image again. The sender is not used.
void QZHomeVeyViewController::finishTheEdtting(ui::Object*) {
    QZLOG("logInfo:finishTheEdtting");
    allBtnIsEditing(false);
    if (headerEdittingView_) headerEdittingView_->removeFromSuperview();
    headerEdittingView_.reset();
    if (settingImageView_) settingImageView_->setHidden(false);
}

// A long press on any one tile puts the whole grid into edit mode.
void QZHomeVeyViewController::buttonDidLongPress(YbButton&, ui::GestureRecognizer&) { allBtnIsEditing(true); }

// ---- drag and swap

void QZHomeVeyViewController::buttonDidPan(YbButton& tile, ui::GestureRecognizer& recognizer) {
    // Without the scroll view there is nothing to drag in, so the pan is ignored.
    if (!appListScrollView_) return;
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    ybdrag::pan({selectedbtnArray_, blankBtn(), *appListScrollView_,
                 [weak] {
                     // The relayout reads the tile list from self when it is called, so swaps made
                     // during the drag are included.
                     if (auto self = weak.lock()) self->reloadData(asViews(self->selectedbtnArray_));
                 }},
                tile, recognizer);
}

bool QZHomeVeyViewController::isDragging() const { return ybdrag::isDragging(selectedbtnArray_, blankBtn_); }

// The grid counts as busy while a tile is dragged or the delete alert is visible. The alert is
// held weakly, so a freed alert counts as not busy.
bool QZHomeVeyViewController::gridBusy() const {
    const auto alert = deleteAlert_.lock();
    return isDragging() || (alert && alert->isVisible());
}

// One entry point handles both observations: "count" on the installed list, and "isIntersect" on a
// tile.
void QZHomeVeyViewController::observeValueForKeyPath(const std::string& keyPath, const void* object, const Value& newValue) {
    if (keyPath == "count") {
        // Duplicates are dropped first. Then the current user's installed table is rewritten and
        // the list is sent to the server. When no user table name exists, only the table write is
        // skipped.
        installedArray_ = pickupTheSameElementInArray(installedArray_);
        const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
        if (table && !table->empty()) qzhome::replaceTable(*table, installedArray_);
        QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
        return;
    }
    // Only an intersection turning true starts a swap. A false value, or any other key, is
    // ignored.
    if (keyPath != "isIntersect" || !newValue.boolValue()) return;
    const auto found = std::find_if(selectedbtnArray_.begin(), selectedbtnArray_.end(),
                                    [&](const auto& t) { return t.get() == object; });
    if (found == selectedbtnArray_.end()) return;
    // swapWithBlank gives the two positions it swapped, or nothing when no swap happened.
    const auto swapped = ybdrag::swapWithBlank(selectedbtnArray_, **found, blankBtn());
    if (!swapped) return;
    const auto [i, j] = *swapped;
    // The records are swapped in step with the tiles, so index i of both arrays stays the same
    // application. Out-of-range indices leave the records unchanged.
    if (i < allDataArray_.size() && j < allDataArray_.size()) std::swap(allDataArray_[i], allDataArray_[j]);
    laidOut_ = layoutOf(allDataArray_);
    // Not per user: every user of the device shares the order table.
    QZLocalPersistenceUtil::sharedInstance().setSortedArrDB(std::string(kSortedTable));
    // The whole order table is rewritten after every single swap, not once when editing ends.
    qzhome::replaceTable(kSortedTable, allDataArray_);
    reloadData(asViews(selectedbtnArray_));
}

// ---- deletion

void QZHomeVeyViewController::deleteButton(YbButton& tile) {
    const auto found = std::find_if(selectedbtnArray_.begin(), selectedbtnArray_.end(),
                                    [&](const auto& t) { return t.get() == &tile; });
    const auto index = static_cast<std::size_t>(found - selectedbtnArray_.begin());
    // A tile that is not in the list, or that has no record at its index, opens no alert.
    if (found == selectedbtnArray_.end() || index >= allDataArray_.size()) return;
    // Remembered for the alert's answer, which deletes this tile.
    targetButton_ = *found;
    const Record& m = allDataArray_[index];
    // A missing record or name leaves the name out of the question.
    const std::string name = m && m->appName ? *m->appName : "";
    auto alert = std::make_shared<ui::AlertView>(
        "", QZLocalizedString("QZHomeViewController_is_or_not_delete") + name + "吗?",
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<QZHomeVeyViewController>()),
        QZLocalizedString("alertView_cancel_button_title"),
        std::vector<std::string>{QZLocalizedString("alertView_sure_button_title")});
    // The tag lets alertViewClickedButtonAtIndex tell this alert apart. The weak hold lets
    // gridBusy see whether it is still showing.
    alert->setTag(kDeleteAlertTag);
    deleteAlert_ = alert;
    alert->show();
}

void QZHomeVeyViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) {
    // Only index 1 of the delete alert acts, and only while a target tile is remembered.
    if (alert.tag() != kDeleteAlertTag || index != 1 || !targetButton_) return;
    targetButton_->setIsEditing(false);
    const auto found = std::find(selectedbtnArray_.begin(), selectedbtnArray_.end(), targetButton_);
    // The index is found again when the answer arrives, so it matches the list as it is at that
    // moment.
    const auto i = static_cast<std::size_t>(found - selectedbtnArray_.begin());
    if (found == selectedbtnArray_.end()) return;
    // A tile with no record at its index is still removed from the grid, with no table row
    // touched.
    if (i < allDataArray_.size()) {
        const Record m = allDataArray_[i];
        allDataArray_.erase(allDataArray_.begin() + static_cast<std::ptrdiff_t>(i));
        const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
        auto db = Rowbase::shareDatabase();
        // The row is deleted only when the database, the user table name and the package name all
        // exist. The delete call's result is ignored.
        if (db && table && !table->empty() && !pkgOf(m).empty())
            (void)db->vt_deleteTable(*table, "WHERE pkgName = ?", {Value(pkgOf(m))});
    }
    // The tile is erased at the same index as its record, which keeps the two arrays aligned.
    selectedbtnArray_.erase(found);
    laidOut_ = layoutOf(allDataArray_);
    reloadData(asViews(selectedbtnArray_));
    // The tile stops being observed for isIntersect, so it can no longer start a swap, and then it
    // leaves the view.
    targetButton_->removeObserver(this, "isIntersect");
    targetButton_->removeFromSuperview();
}

// ---- server checks and notices

QZHomeServerChecks& QZHomeVeyViewController::checks() {
    // Created on first use and kept afterwards. Its hook holds the screen only weakly, so an
    // update offer arriving after the screen is gone is dropped.
    if (!checks_) {
        std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
        QZHomeServerChecks::Hooks hooks;
        hooks.offerUpdate = [weak](const Value::Dictionary& notice) {
            if (auto self = weak.lock()) self->popAlertViewController(notice);
        };
        checks_ = std::make_unique<QZHomeServerChecks>(weak, std::move(hooks));
    }
    return *checks_;
}

void QZHomeVeyViewController::popAlertViewController(const Value::Dictionary& notice) {
    QZClientUpdateNotice::popAlertViewController(sharedAs<QZHomeVeyViewController>(), notice);
}

// Passes `show` through with true. The closure pushes the alternative app center, animated, onto
// the given screen's navigation; it does nothing when the class cannot be made or there is no
// navigation controller.
void QZHomeVeyViewController::presentUpdateAppsInformation(bool show) {
    QZClientUpdateNotice::presentUpdateAppsInformation(
        sharedAs<QZHomeVeyViewController>(), show, true, [](ui::ViewController& screen) {
            auto center = std::dynamic_pointer_cast<ui::ViewController>(
                ui::ClassRegistry::shared().create("QZAPPCenterVeyViewController"));
            auto navigation = screen.navigationController();
            if (center && navigation) navigation->pushViewController(center, true);
        });
}
