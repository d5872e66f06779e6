/*
 * Builds and runs the column editor. initWithFrame makes tiles in a four-column grid, each joined
 * with the view as its delegate and isIntersect observer, and the two strips appear only when
 * setupTopView and setupBottomView are called. Edit mode comes from the toggle or a long press. A
 * pan on a tile goes to ybdrag::pan with selectedbtnArray_ and the lazily made placeholder, and
 * each YES from a tile's isIntersect swaps that tile with the placeholder and animates the grid
 * again through reloadData and gridFrame.
 */
#include "controllers/home/YbView.h"

#include <algorithm>
#include <cmath>

#include "controllers/home/YbTileDrag.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

ui::Size screenSize() { return ui::Screen::main().bounds().size; }

std::shared_ptr<ui::Label> stripLabel(const ui::Rect& frame, const char* text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::gray());
    return label;
}

}  // namespace

// The view is already owned by a shared pointer when the tiles are made, since adjustOfListNum
// takes sharedAs<YbView> to join each tile.
std::shared_ptr<YbView> YbView::initWithFrame(const ui::Rect& frame, std::vector<std::string> titlesArray) {
    auto view = std::make_shared<YbView>(frame);
    view->setBackgroundColor(ui::Color::white());
    view->titlesArray_ = std::move(titlesArray);
    view->adjustOfListNum(4, view->titlesArray_.size());
    return view;
}

YbView::~YbView() {
    // Tiles taken out by deleteButton have already dropped this observer, so only those still in
    // the list are covered here.
    for (const auto& tile : selectedbtnArray_)
        if (tile) tile->removeObserver(this, "isIntersect");
}

const std::shared_ptr<YbButton>& YbView::blankBtn() {
    if (!blankBtn_) blankBtn_ = std::make_shared<YbButton>();
    return blankBtn_;
}

std::vector<std::shared_ptr<ui::View>> YbView::tileViews() const {
    return {selectedbtnArray_.begin(), selectedbtnArray_.end()};
}

void YbView::setupTopView() {
    const double W = screenSize().width;
    topView_ = std::make_shared<ui::View>(ui::Rect{0, 20, W, 26});
    topView_->setBackgroundColor(ui::Color::white(240.0 / 255.0));
    topView_->addSubview(stripLabel({0, 0, 100, 26}, " 切换栏目"));
    deleteBtn_ = std::make_shared<ui::Button>(ui::Rect{W - 80, 3, 50, 20});
    deleteBtn_->setTitle(std::string(kSortTitle), ui::ControlStateNormal);
    deleteBtn_->setTitleColor(ui::Color::rgb(255, 82, 141), ui::ControlStateNormal);
    deleteBtn_->titleLabel()->setFont(ui::Font::systemFont(12));
    std::weak_ptr<YbView> weak = sharedAs<YbView>();
    deleteBtn_->addTarget(
        std::static_pointer_cast<const void>(sharedAs<YbView>()),
        [weak](ui::Control& sender) {
            auto self = weak.lock();
            auto* button = dynamic_cast<ui::Button*>(&sender);
            if (self && button) self->deleteAndCompletionBtnClick(*button);
        },
        ui::ControlEventTouchUpInside);
    topView_->addSubview(deleteBtn_);
    addSubview(topView_);
}

void YbView::setupBottomView() {
    const auto size = screenSize();
    // The footer starts at the lower edge of the last tile and runs to the screen's bottom; with
    // no tiles it starts at the top.
    const double top = getBottomViewY();
    bottomView_ = std::make_shared<ui::View>(ui::Rect{0, top, size.width, size.height - top});
    bottomView_->setBackgroundColor(ui::Color::white(246.0 / 255.0));
    auto label = stripLabel({0, 30, size.width, 20}, " 点击添加更多栏目");
    label->setBackgroundColor(ui::Color::white(220.0 / 255.0));
    bottomView_->addSubview(label);
    addSubview(bottomView_);
    bringSubviewToFront(bottomView_);
}

double YbView::getBottomViewY() const {
    if (selectedbtnArray_.empty() || !selectedbtnArray_.back()) return 0;
    return selectedbtnArray_.back()->frame().maxY();
}

void YbView::adjustOfListNum(long columns, std::size_t count) {
    if (columns <= 0) return;
    auto self = sharedAs<YbView>();
    for (std::size_t i = 0; i < count; ++i) {
        auto tile = YbButton::initWithFrame(gridFrame(columns, i), "ic_launche", "安全邮箱", "");
        ybdrag::join(*tile, self);
        addSubview(tile);
        selectedbtnArray_.push_back(tile);
    }
}

ui::Rect YbView::gridFrame(long columns, std::size_t i) const {
    const double W = bounds().size.width;
    const auto n = static_cast<double>(columns);
    // g is the spare width split over n + 1 gutters, truncated: with W 320 and four columns, (320
    // − 272) / 5 = 9.6 gives 9, so position 5 (column 1, row 1) lands at x 86, y 154.
    const double g = std::trunc((W - n * kTileWidth) / (n + 1));
    const auto c = static_cast<double>(i % static_cast<std::size_t>(columns));
    const auto r = static_cast<double>(i / static_cast<std::size_t>(columns));
    return {g + c * (g + kTileWidth), kFirstRowY + r * (g + kTileHeight), kTileWidth, kTileHeight};
}

void YbView::adjustOfListNum(long columns, const std::vector<std::shared_ptr<ui::View>>& views) {
    if (columns <= 0) return;
    // A null entry keeps its index, so its slot stays empty instead of the following views closing
    // up.
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->setFrame(gridFrame(columns, i));
}

void YbView::deleteAndCompletionBtnClick(ui::Button& sender) {
    // The title records the mode: kSortTitle means not editing, so a press while it shows starts
    // editing and a press on kDoneTitle ends it.
    const bool editing = sender.currentTitle() == kSortTitle;
    sender.setTitle(std::string(editing ? kDoneTitle : kSortTitle), ui::ControlStateNormal);
    allBtnIsEditing(editing);
}

void YbView::allBtnIsEditing(bool editing) {
    for (const auto& tile : selectedbtnArray_)
        if (tile) tile->setIsEditing(editing);
    // A long press reaches here without the toggle, so the done title is set again to keep the
    // toggle in step with the mode.
    if (editing && deleteBtn_) deleteBtn_->setTitle(std::string(kDoneTitle), ui::ControlStateNormal);
    if (bottomView_) bottomView_->setHidden(editing);
}

void YbView::addBtnClick(YbButton&) {}

void YbView::reloadData(const std::vector<std::shared_ptr<ui::View>>& views) { reloadData(views, {}); }

void YbView::reloadData(const std::vector<std::shared_ptr<ui::View>>& views, std::function<void(bool)> completion) {
    std::weak_ptr<YbView> weak = sharedAs<YbView>();
    ui::View::animate(
        0.5,
        [weak, views] {
            auto self = weak.lock();
            if (!self) return;
            // The views are placed first so getBottomViewY reads the last tile's new frame; during
            // a drag that last entry may be the placeholder, placed in the same pass.
            self->adjustOfListNum(4, views);
            if (!self->bottomView_) return;
            const double top = self->selectedbtnArray_.empty() ? 70 : self->getBottomViewY();
            self->bottomView_->setFrame({0, top, screenSize().width, 200});
        },
        [completion = std::move(completion)](bool finished) {
            if (completion) completion(finished);
        });
}

void YbView::isHideBtnBg(bool hide) {
    if (hide) {
        for (auto it = btnBgArray_.rbegin(); it != btnBgArray_.rend(); ++it) {
            // One view per call, from each end: with [a shown, b shown, c hidden], hiding hides b,
            // and showing then shows b again as the first hidden one.
            if (*it && !(*it)->isHidden()) {
                (*it)->setHidden(true);
                return;
            }
        }
        return;
    }
    for (const auto& view : btnBgArray_) {
        if (view && view->isHidden()) {
            view->setHidden(false);
            return;
        }
    }
}

void YbView::deleteButton(YbButton& tile) {
    tile.setIsEditing(false);
    // Keeps the tile alive past the erase, which may drop the list's reference, until its observer
    // is removed and it leaves the view.
    auto keep = tile.sharedAs<YbButton>();
    std::erase_if(selectedbtnArray_, [&](const auto& t) { return t.get() == &tile; });
    reloadData(tileViews());
    tile.removeObserver(this, "isIntersect");
    tile.removeFromSuperview();
}

void YbView::buttonDidLongPress(YbButton&, ui::GestureRecognizer&) { allBtnIsEditing(true); }

void YbView::buttonDidPan(YbButton& tile, ui::GestureRecognizer& recognizer) {
    std::weak_ptr<YbView> weak = sharedAs<YbView>();
    // Grid holds references to this view's members and lives only for this call; the reload
    // captures the view weakly.
    ybdrag::pan({selectedbtnArray_, blankBtn(), *this,
                 [weak] {
                     if (auto self = weak.lock()) self->reloadData(self->tileViews());
                 }},
                tile, recognizer);
}

void YbView::observeValueForKeyPath(const std::string& keyPath, const void* object, const foundation::Value& newValue) {
    if (keyPath != "isIntersect" || !newValue.boolValue()) return;
    const auto found = std::find_if(selectedbtnArray_.begin(), selectedbtnArray_.end(),
                                    [&](const auto& t) { return t.get() == object; });
    // An object not in the list, such as the tile being dragged whose slot the placeholder holds,
    // is ignored.
    if (found == selectedbtnArray_.end()) return;
    // With no placeholder in the list, that is outside a drag, the swap yields nothing and no
    // reload runs.
    if (ybdrag::swapWithBlank(selectedbtnArray_, **found, blankBtn())) reloadData(tileViews());
}
