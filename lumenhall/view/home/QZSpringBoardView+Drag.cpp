// The springboard's edit mode and drag: the long press on an icon, the
// floating copy, the drop slots on the page and in the dock, page turns and
// the hand-over of the arrangement to the home screen when the finger lifts.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "utility/log/LogHelper.h"
#include "view/home/DockView.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"

namespace {
ui::Size screenSize() { return ui::Screen::main().bounds().size; }

// Matches by pointer identity, not by value; returns -1 when the item is absent.
template <class T>
long positionOf(const std::vector<std::shared_ptr<T>>& list, const T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<long>(i);
    return -1;
}

template <class T>
void removeItem(std::vector<std::shared_ptr<T>>& list, const T* item) {
    // Removes only the first match; an absent item leaves the list unchanged.
    if (auto at = positionOf(list, item); at >= 0) list.erase(list.begin() + at);
}

// Inserts at `at`, kept within the list (a slot past the end appends).
template <class T>
void insertAt(std::vector<std::shared_ptr<T>>& list, long at, std::shared_ptr<T> item) {
    // In a 3-item list, at −2 becomes 0 and at 7 becomes 3, an append.
    at = std::clamp(at, 0L, static_cast<long>(list.size()));
    list.insert(list.begin() + at, std::move(item));
}

// The window the springboard's icons are shown in.
std::shared_ptr<ui::Window> windowOf(const ui::View& view) {
    if (auto window = view.window()) return window;
    // Falls back to the key window while the springboard is not in a window.
    return ui::Window::keyWindow();
}
}  // namespace

std::vector<std::shared_ptr<QZScreenIconView>> QZSpringBoardView::allPageIcons() const {
    // Page icons in chain order; dock icons are not included, so edit mode rocks only page icons.
    std::vector<std::shared_ptr<QZScreenIconView>> icons;
    for (auto node = firstNode_; node; node = node->next)
        icons.insert(icons.end(), node->favoriteViewArray().begin(), node->favoriteViewArray().end());
    return icons;
}

// ---- edit mode

void QZSpringBoardView::showEditButton() {
    isEdit_ = true;
    for (const auto& icon : allPageIcons()) {
        icon->setIsEditing(true);
        // Each icon gets the shared rock animation under kRockingKey so doneButtonAction can
        // remove it by that key.
        icon->layer()->addAnimation(rockAnimation_, kRockingKey);
    }
}

void QZSpringBoardView::doneButtonAction() {
    for (const auto& icon : allPageIcons()) {
        icon->setIsEditing(false);
        icon->layer()->removeAnimation(kRockingKey);
    }
    isEdit_ = false;
}

// ---- the long press

void QZSpringBoardView::intoEditingModeOfLoveIconView(QZScreenIconView& icon) {
    // Marks a drag in progress; longGestureStateBegin sets it again right after.
    isDraw_ = true;
    auto window = windowOf(*this);
    auto container = icon.superview();
    if (window && container) {
        const auto frame = container->convertRectTo(icon.frame(), window.get());
        // The floating copy is a new icon built from the same model and placed in window
        // coordinates; a copy of a dock icon starts with its label hidden.
        auto copy = QZScreenIconView::create(frame, icon.loveIconModel());
        if (container == bottomView_) copy->setLabelHidden(true);
        window->addSubview(copy);
        // A copy left over from an earlier drag is taken off before the new one replaces it.
        if (drawLoveIconView_) drawLoveIconView_->removeFromSuperview();
        drawLoveIconView_ = copy;
        ui::View::animate(0.3, [copy] {
            // Scaled by 1.2; longGestureStateBegin scales the touch offset by the same 1.2, so the
            // finger keeps the same spot on the enlarged copy.
            copy->setTransform(ui::AffineTransform::scale(1.2, 1.2));
            copy->setAlpha(0.8);
        });
    }
    // Edit mode starts only when it is not already on and the current page has icons.
    if (!isEdit_ && currentNode_ && !currentNode_->favoriteViewArray().empty()) showEditButton();
}

void QZSpringBoardView::longGestureStateBegin(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) {
    const auto inIcon = recognizer.locationInView(&icon);
    // A touch at (30, 20) inside the icon gives an offset of (36, 24); each Move puts the copy's
    // origin at the finger minus this offset.
    lastPoint_ = {inIcon.x * 1.2, inIcon.y * 1.2};
    // Starting point for the distance measured on the first Move.
    previousWindowMovePoint_ = recognizer.locationInView(nullptr);
    // The dock band is the bottom kDockZoneHeight of the screen; a drag that starts there counts
    // as coming from the dock.
    fromBottom_ = previousWindowMovePoint_.y > screenSize().height - kDockZoneHeight;
    // The tag is the icon's global slot index, with dock slots counted from kDockTagBase.
    loveFromIndex_ = icon.tag();
    startIndex_ = icon.tag();
    // The original stays hidden while the copy is dragged; End and Cancel show it again.
    icon.setHidden(true);
    isDraw_ = true;
}

void QZSpringBoardView::longGestureStateMove(ui::GestureRecognizer& recognizer, QZScreenIconView& iconRef) {
    // Moves are ignored once End or Cancel has cleared isDraw_.
    if (!isDraw_) return;
    auto icon = iconRef.sharedAs<QZScreenIconView>();
    const auto P = recognizer.locationInView(nullptr);
    const bool inDock = P.y > screenSize().height - kDockZoneHeight;
    auto copy = drawLoveIconView_;
    if (copy) {
        if (copy->labelHidden() != inDock) copy->setLabelHidden(inDock);
        const auto size = copy->frame().size;
        copy->setFrame({P.x - lastPoint_.x, P.y - lastPoint_.y, size.width, size.height});
    }
    // A page icon does not enter a full dock; only the copy follows the finger.
    if (!fromBottom_ && inDock && bottomModelArr_.size() > 3) return;

    const long from = loveFromIndex_;
    // The speed is the distance in points since the previous Move, not a rate per unit of time.
    const double speed = fingerMoveSpeadWithPoint(P);
    // Updated before any early return, so each measure starts from the last reported point.
    previousWindowMovePoint_ = P;
    ui::Point Q = P;
    if (!inDock && copy) {
        const auto window = windowOf(*this);
        const auto centre = copy->frame().center();
        // Outside the dock the target is the copy's centre, converted into the scroll view's
        // content coordinates so the page offset is included; in the dock the raw finger point is
        // used.
        Q = loveScrollView_->convertPointFrom(centre, window.get());  // content coordinates
    }
    if (speed >= kRestingSpeed) return;  // only a finger that has nearly come to rest rearranges icons

    // A page may turn first, so the slot is worked out against the page shown after the turn.
    toPageWithPoint(Q);
    const long to = toIndexWithPoint(Q, inDock, *icon).toIndex;
    if (!currentNode_) return;
    // The current page's icon count; it drops by one below when the icon already stands on this
    // page, so it counts only the others.
    long n = static_cast<long>(currentNode_->favoriteViewArray().size());
    // −1 means no slot; the same slot as last time means there is nothing to move.
    if (to == -1 || to == from) return;

    QZLOGF("fromIndex %ld toIndex %ld", from, to);
    auto model = icon->loveIconModel();
    if (!model) return;
    // At least 1, so the modulo below never divides by zero.
    const long size = std::max(1L, onePageSize());
    bool toPage = false;
    // From the dock the icon first leaves both dock lists. Staying in the dock, it goes back in at
    // its dock position (to − kDockTagBase) and loses its page number. Leaving for a page, it
    // starts rocking, moves into the scroll view and is handled as a page icon from then on.
    if (fromBottom_) {
        removeItem(bottomViewArray_, icon.get());
        removeItem(bottomModelArr_, model.get());
        if (inDock) {
            insertAt(bottomViewArray_, to - kDockTagBase, icon);
            insertAt(bottomModelArr_, to - kDockTagBase, model);
            model->pageNum.reset();
        } else {
            icon->layer()->addAnimation(rockAnimation_, kRockingKey);
            icon->removeFromSuperview();
            loveScrollView_->addSubview(icon);
            fromBottom_ = false;
            startIndex_ = to;
            toPage = true;
        }
    } else {
        // The page that holds the icon (found by its index, else by a walk of the chain).
        Node holder = listFromIndex(currentNode_, startIndex_);
        if (!holder || positionOf(holder->favoriteViewArray(), icon.get()) < 0)
            for (holder = firstNode_; holder && positionOf(holder->favoriteViewArray(), icon.get()) < 0;)
                holder = holder->next;
        if (holder) {
            removeItem(holder->favoriteViewArray(), icon.get());
            removeItem(holder->favoriteModelArray(), model.get());
        }
        if (inDock) {
            icon->removeFromSuperview();
            // Into the dock: reparented to the dock view, and fromBottom_ flips so later moves
            // treat it as a dock icon.
            bottomView_->addSubview(icon);
            fromBottom_ = true;
            insertAt(bottomViewArray_, to - kDockTagBase, icon);
            insertAt(bottomModelArr_, to - kDockTagBase, model);
            model->pageNum.reset();
        } else {
            // From another page startIndex_ follows the new slot so the next lookup finds it
            // there.
            if (holder != currentNode_) startIndex_ = to;
            else n -= 1;
            toPage = true;
        }
    }
    if (toPage) {
        // The position within the page: with 20 per page, index 43 is slot 3.
        const long slot = to % size;
        // A page with room takes the icon directly; a full page pushes its last icon onward.
        if (n < size) {
            model->pageNum = currentNode_->index;
            insertAt(currentNode_->favoriteViewArray(), slot, icon);
            insertAt(currentNode_->favoriteModelArray(), slot, model);
        } else {
            iconViewMoveToFullNode(icon, currentNode_, slot);
        }
    }
    // Only a move across kDockTagBase, page to dock or dock to page, changes the dock count, so
    // only then is the count reported.
    if ((from >= kDockTagBase && to < kDockTagBase) || (from < kDockTagBase && to >= kDockTagBase))
        setBottomModelCount(static_cast<long>(bottomModelArr_.size()));
    loveFromIndex_ = to;
    icon->setLabelHidden(inDock);
    layoutIconsExcludingBottom(false);
}

void QZSpringBoardView::longGestureStateEnd(ui::GestureRecognizer&, QZScreenIconView& iconRef) {
    // Set even when no drag is running, so page turns are allowed again at once rather than after
    // the one-second timer.
    isOpen_ = true;
    if (!isDraw_) return;
    isDraw_ = false;
    auto icon = iconRef.sharedAs<QZScreenIconView>();
    auto copy = drawLoveIconView_;
    const auto window = windowOf(*this);
    auto container = icon->superview();
    // The copy flies back to where the real icon now stands, in window coordinates; without a
    // container or window the raw frame is used.
    const auto target = container && window ? container->convertRectTo(icon->frame(), window.get()) : icon->frame();
    // Weak, so the completion does little if the springboard is gone; the icon and copy are
    // captured strongly so the original is still unhidden.
    std::weak_ptr<QZSpringBoardView> weak = sharedAs<QZSpringBoardView>();
    ui::View::animate(
        0.5,
        [copy, target] {
            if (!copy) return;
            copy->setTransform(ui::AffineTransform::identity());
            copy->setFrame(target);
            copy->setAlpha(1);
        },
        [weak, icon, copy](bool) {
            icon->setHidden(false);
            if (copy) copy->removeFromSuperview();
            auto self = weak.lock();
            if (!self) return;
            // Cleared only if no newer drag has installed another copy in the meantime.
            if (self->drawLoveIconView_ == copy) self->drawLoveIconView_ = nullptr;
            self->deleteBlankScreen();
            // Every page icon keeps the page it stands on, so the arrangement
            // comes back as the user left it when the pages are laid out again.
            for (auto node = self->firstNode_; node; node = node->next)
                for (const auto& model : node->favoriteModelArray())
                    if (model) model->pageNum = node->index;
            // The home delegate receives the list getModelArrayFromList builds from the current
            // page, together with the dock models.
            if (auto home = self->springBoardHomeDelegate_.lock())
                home->writeAppDataModelToDataBaseSpringBoardDelegate(getModelArrayFromList(self->currentNode_),
                                                                     self->bottomModelArr_);
            // Edit mode ends only after the animation, so icons keep rocking until the copy lands.
            self->doneButtonAction();
        });
}

void QZSpringBoardView::longGestureStateCancel(ui::GestureRecognizer&, QZScreenIconView& icon) {
    QZLOG("cancel");
    // Cancel unhides the icon and ends edit mode without handing anything to the home delegate;
    // moves already made to the lists during the drag stay as they are.
    icon.setHidden(false);
    if (isDraw_) {
        isDraw_ = false;
        if (drawLoveIconView_) drawLoveIconView_->removeFromSuperview();
        drawLoveIconView_ = nullptr;
    }
    doneButtonAction();
}

// ---- the drag's steps

double QZSpringBoardView::fingerMoveSpeadWithPoint(ui::Point p) const {
    // From (100, 200) to (103, 204) gives 5, which is compared with kRestingSpeed.
    return std::hypot(p.x - previousWindowMovePoint_.x, p.y - previousWindowMovePoint_.y);
}

void QZSpringBoardView::toPageWithPoint(ui::Point q) {
    const auto screen = screenSize();
    const double W = screen.width, H = screen.height;
    // Nothing turns while isOpen_ is off (for one second after each turn), while the point is in
    // the dock band, or when there is no current page.
    if (!isOpen_ || q.y >= H - kDockZoneHeight || !currentNode_) return;
    const long p = currentPage_;
    // Page p starts at content x W·p, so page 1 starts one screen in. With W = 320, page 2 spans
    // 640 to 960 and its left edge strip runs from 640 to 640 + kEdgeStripWidth.
    const double pageX = W * static_cast<double>(p);
    const bool inBand = q.y >= 0 && q.y <= H - kDockZoneHeight;
    bool turned = false;
    if (inBand && q.x >= pageX && q.x <= pageX + kEdgeStripWidth) {
        // The side panel is never reached by dragging.
        if (p > 1 && currentNode_->prior()) {
            isOpen_ = false;
            currentNode_ = currentNode_->prior();
            setCurrentPage(p - 1);
            QZLOG("toPageWithPoint 向左切换页面");
            turned = true;
        }
    } else if (inBand && q.x >= pageX + W - kEdgeStripWidth && q.x <= pageX + W) {
        const auto& models = currentNode_->favoriteModelArray();
        // A right turn is refused when the last page holds only the dragged icon, since moving on
        // would leave that page empty.
        const bool loneDragged = models.size() == 1 && drawLoveIconView_ &&
                                 models.front() == drawLoveIconView_->loveIconModel() && !currentNode_->next;
        if (!loneDragged) {
            isOpen_ = false;
            if (currentNode_->next) {
                currentNode_ = currentNode_->next;
            } else {
                currentNode_ = appendNode(currentNode_);
                // The content becomes index + 1 screens wide, counting the leading screen before
                // page 1: a new page 3 gives 4 screens.
                loveScrollView_->setContentSize({W * static_cast<double>(currentNode_->index + 1), H});
                setPageCount(pageCount_ + 1);
                QZLOG("toPageWithPoint 新建节点");
            }
            setCurrentPage(p + 1);
            QZLOG("toPageWithPoint 向右切换页面");
            turned = true;
        }
    }
    if (!turned) return;
    std::weak_ptr<QZSpringBoardView> weak = sharedAs<QZSpringBoardView>();
    // After a turn isOpen_ reopens one second later, so a finger held on an edge turns at most one
    // page per second; the weak pointer lets the timer fire harmlessly once the springboard is
    // gone.
    dispatch::mainloop::after(std::chrono::seconds(1), [weak] {
        if (auto self = weak.lock()) self->isOpen_ = true;
    });
}

QZSpringBoardView::DropSlot QZSpringBoardView::toIndexWithPoint(ui::Point q, bool toBottom, QZScreenIconView& icon) {
    DropSlot result;
    if (toBottom) {
        long k = static_cast<long>(bottomViewArray_.size());
        // k counts the dock icons other than the dragged one.
        if (positionOf(bottomViewArray_, &icon) >= 0) --k;
        if (k == 0) {
            result.toIndex = kDockTagBase;
        } else if (auto centres = bottomModelArrForCount(k)) {
            // The slot is the number of centres left of the finger: centres 40, 120, 200 and x 150
            // give kDockTagBase + 2. A null list for k leaves the default toIndex.
            const auto before = std::count_if(centres->begin(), centres->end(), [&](double c) { return c < q.x; });
            result.toIndex = kDockTagBase + static_cast<long>(before);
        }
        // A dock of 4 or more others takes no icon.
        return result;
    }
    if (!currentNode_) return result;
    const long size = std::max(1L, onePageSize());
    const long first = (currentPage_ - 1) * size;
    const long h = static_cast<long>(currentNode_->favoriteModelArray().size());
    // first is the global index of this page's first slot, and behindLast the slot just after its
    // last icon: with 20 per page and 7 icons on page 2, first is 20 and behindLast is 27.
    const long behindLast = (currentNode_->index - 1) * size + h;
    const bool onThisPage = positionOf(currentNode_->favoriteViewArray(), &icon) >= 0;
    const auto& slots = allFrame();
    // Only this page's slot rectangles are tested. A hit on an occupied slot takes that slot. A
    // hit on an empty slot sends an icon of this page to the last occupied slot, or to its own tag
    // if that is later, and sends any other icon to just past the last icon.
    for (long i = std::max(0L, first); i < first + size && i < static_cast<long>(slots.size()); ++i) {
        if (!slots[static_cast<std::size_t>(i)].iconRect.contains(q)) continue;
        if (i - first < h) result.toIndex = i;
        else if (onThisPage) result.toIndex = std::max(static_cast<long>(icon.tag()), first + h - 1);
        else result.toIndex = behindLast;
        return result;
    }
    // In the dock band with no hit, no slot is chosen.
    if (q.y >= screenSize().height - kDockZoneHeight) return result;
    // Between slots, an icon of this page stays where it is; a dock icon goes behind the last icon
    // only if the page has room, else −1; any other icon goes behind the last.
    if (onThisPage) result.toIndex = icon.tag();
    else if (positionOf(bottomViewArray_, &icon) >= 0) result.toIndex = h < size ? behindLast : -1;
    else result.toIndex = behindLast;
    return result;
}

void QZSpringBoardView::iconViewMoveToFullNode(const std::shared_ptr<QZScreenIconView>& icon, const Node& node,
                                               long slot) {
    auto& views = node->favoriteViewArray();
    auto& models = node->favoriteModelArray();
    if (!views.empty() && !models.empty()) {
        auto lastView = views.back();
        auto lastModel = models.back();
        // The page's last icon and model come off first to make room for the dragged icon.
        views.pop_back();
        models.pop_back();
        const long size = std::max(1L, onePageSize());
        if (auto next = node->next) {
            if (static_cast<long>(next->favoriteModelArray().size()) >= size) {
                // In this call the pushed icon's model is taken from its own loveIconModel, not
                // from lastModel.
                iconViewMoveToFullNode(lastView, next, 0);  // the overflow cascades page by page
            } else {
                insertAt(next->favoriteViewArray(), 0, lastView);
                insertAt(next->favoriteModelArray(), 0, lastModel);
                lastModel->pageNum = next->index;
            }
        } else {
            // After the last page a new page is appended to take the pushed icon, and the page
            // count grows by one.
            auto added = appendNode(node);
            added->favoriteViewArray().push_back(lastView);
            added->favoriteModelArray().push_back(lastModel);
            lastModel->pageNum = added->index;
            setPageCount(pageCount_ + 1);
        }
    }
    auto model = icon->loveIconModel();
    insertAt(views, slot, icon);
    // A model is inserted and given this page's number only when the icon has one; the slot is
    // clamped to the list.
    if (model) {
        insertAt(models, slot, model);
        model->pageNum = node->index;
    }
}
