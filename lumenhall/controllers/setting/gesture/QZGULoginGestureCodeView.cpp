/*
 * Turns touches on a 3 by 3 grid of dots into a pattern of numbers 1 to 9, and then either sets a
 * new pattern or checks the drawing against a stored one. Touch handlers follow one finger and add
 * each dot it enters to arrTemp_; when that finger lifts, the store's unlockMarkStatus decides
 * whether the drawing goes to the setting path or the verifying path. Both paths report through
 * the owner's callbacks, show a message and preview, and clear the grid one second later. Touch ID
 * buttons and the lockout also write flags in the shared settings store and post notifications.
 */
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"

#include <chrono>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGUResultView.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"
#include "view/QZImageTool.h"

namespace {

const ui::Color kGrey = ui::Color::gray();
// Space between neighbouring dots, both across and down, and part of areaSide.
constexpr double kGap = 30;
// How long a finished drawing, with its message and preview, stays on screen before resetView
// clears it.
constexpr auto kResetDelay = std::chrono::seconds(1);

// Marks that mean "set a pattern". finishDrawing ignores a drawing whose mark is in neither this
// list nor the verifying list.
bool isSettingMark(std::int64_t mark) { return mark == 0 || mark == 3 || mark == 4 || mark == 5; }
bool isVerifyingMark(std::int64_t mark) { return mark == 1 || mark == 2 || mark == 7 || mark == 8; }

// A drawn number equals a stored entry only when the entry is that number;
// texts and other kinds never match.
bool sameEntry(const foundation::Value& drawn, const foundation::Value& stored) {
    // Drawn entries are always integers (dot tag + 1), so a stored integer or real is compared by
    // value, e.g. a stored 3.0 matches a drawn 3.
    if (!(stored.isInteger() || stored.isReal())) return false;
    return stored.doubleValue() == drawn.doubleValue();
}

// Centred single-style label used for the title, tip and message lines.
std::shared_ptr<ui::Label> label(double size, ui::Color color) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::Center);
    return l;
}

}  // namespace

QZGULoginGestureCodeView::QZGULoginGestureCodeView(const ui::Rect& frame) : ui::View(frame) {
    // A pattern holds at most nine entries because each dot joins only once.
    arrTemp_.reserve(9);
}

std::shared_ptr<QZGULoginGestureCodeView> QZGULoginGestureCodeView::create(const ui::Rect& frame) {
    // setUp needs the view already owned by a shared_ptr, because it hands sharedAs() to the
    // button targets.
    auto view = std::make_shared<QZGULoginGestureCodeView>(frame);
    view->setUp();
    return view;
}

double QZGULoginGestureCodeView::dotSide() { return qzgesture::isPad() ? 80 : 60; }
// Three dots and two gaps: 3 × 60 + 2 × 30 = 240 on a phone, 3 × 80 + 60 = 300 on a pad.
double QZGULoginGestureCodeView::areaSide() { return 3 * dotSide() + 2 * kGap; }

std::shared_ptr<ui::Button> QZGULoginGestureCodeView::plainButton(const std::string& title, ui::Color color) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setTitleColor(color, ui::ControlStateNormal);
    // With an empty title no title is set, so the returned button shows only what the caller adds,
    // such as an image.
    if (!title.empty()) button->setTitle(title, ui::ControlStateNormal);
    return button;
}

ui::ControlEvents QZGULoginGestureCodeView::buttonEvent() const { return ui::ControlEventTouchUpInside; }

std::string QZGULoginGestureCodeView::fingerImageName() const {
    // Tall screens get the face-unlock image and other phones the fingerprint image.
    return qzgesture::isTallScreen() ? "ic_faceid" : "fingerprint";
}

std::string QZGULoginGestureCodeView::loginByPasswordTitle() const { return "验证登录密码"; }

void QZGULoginGestureCodeView::setUp() {
    // A shared pointer to this view becomes the action target of every button.
    auto self = sharedAs<QZGULoginGestureCodeView>();
    setBackgroundColor(ui::Color::white());
    const auto event = buttonEvent();

    returnBtn_ = plainButton({}, kGrey);
    returnBtn_->setImage(QZImageTool::imageFormBundleImageName("cancel"), ui::ControlStateNormal);
    returnBtn_->setAccessibilityIdentifier("returnBtn");
    returnBtn_->addTarget(self, &QZGULoginGestureCodeView::returnBtnClicked, event);
    resetBtn_ = plainButton(QZLocalizedString("QZGULoginGestureCodeView_resetting"), kGrey);
    resetBtn_->setAccessibilityIdentifier("resetBtn");
    resetBtn_->addTarget(self, &QZGULoginGestureCodeView::resetBtnClicked, event);
    resetBtn_->setHidden(true);

    containerView_ = std::make_shared<ui::View>();
    titleLoginLabel_ = label(16, ui::Color::black());
    labelTip_ = label(18, kGrey);
    labelInAgain_ = label(12, kGrey);
    labelInAgain_->setAccessibilityIdentifier("labelInAgain");
    viewGestureArea_ = std::make_shared<ui::View>();
    viewGestureArea_->setAccessibilityIdentifier("viewGestureArea");
    const double side = dotSide();
    // Tag n sits at column n % 3 and row n / 3, each step being side + gap. On a phone tag 5 gets
    // column 2 and row 1, so its frame is at (180, 90) with size 60. Its pattern number is 6.
    for (int tag = 0; tag < 9; ++tag) {
        const int column = tag % 3, row = tag / 3;
        auto dot = std::make_shared<QZGUCircleView>(ui::Rect{column * (side + kGap), row * (side + kGap), side, side});
        dot->setTag(tag);
        viewGestureArea_->addSubview(dot);
        circleViews_.push_back(dot);
    }
    forgetPasswordBtn_ = plainButton(QZLocalizedString("QZGULoginGestureCodeView_forget_password"), kGrey);
    forgetPasswordBtn_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    forgetPasswordBtn_->setAccessibilityIdentifier("forgetPasswordBtn");
    forgetPasswordBtn_->addTarget(self, &QZGULoginGestureCodeView::forgetPasswordBtnClicked, event);
    switchBtn_ = plainButton({}, kGrey);
    switchBtn_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    switchBtn_->setAccessibilityIdentifier("switchBtn");
    switchBtn_->addTarget(self, &QZGULoginGestureCodeView::temporaryNotSetClicked, event);
    touchIDBtn_ = plainButton(QZLocalizedString("QZGestureCodeViewController_unlock_by_touchID"), kGrey);
    touchIDBtn_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    touchIDBtn_->setAccessibilityIdentifier("touchIDBtn");
    touchIDBtn_->addTarget(self, &QZGULoginGestureCodeView::touchIDBtnMethond, event);
    touchIDBtn_->setHidden(true);

    fingerView_ = std::make_shared<ui::View>();
    fingerView_->setBackgroundColor(ui::Color::white());
    fingerView_->setHidden(true);
    fingerPanelBtn_ = plainButton(QZLocalizedString("QZGestureCodeViewController_click_to_unlock"), ui::Color::black());
    fingerPanelBtn_->setAccessibilityIdentifier("fingerPanelBtn");
    auto image = ui::Image::named(fingerImageName());
    fingerPanelBtn_->setImage(image, ui::ControlStateNormal);
    const auto titleSize = fingerPanelBtn_->titleLabel()->intrinsicContentSize();
    const auto imageSize = image ? image->size() : ui::Size{};
    // Moves the image up by the title height plus 40 and shifts it right by the title width.
    // Together with the title insets below, this stacks the image above its title.
    fingerPanelBtn_->setImageEdgeInsets({-40 - titleSize.height, 0, 0, -titleSize.width});
    fingerPanelBtn_->setTitleEdgeInsets({imageSize.height + 20, -imageSize.width, 0, 0});
    // The panel button always acts on touch-up-inside, unlike the text buttons, which use
    // buttonEvent().
    fingerPanelBtn_->addTarget(self, &QZGULoginGestureCodeView::touchIDBtnMethond, ui::ControlEventTouchUpInside);
    fingerView_->addSubview(fingerPanelBtn_);

    addSubview(returnBtn_);
    addSubview(resetBtn_);
    addSubview(containerView_);
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             titleLoginLabel_, labelTip_, labelInAgain_, viewGestureArea_, forgetPasswordBtn_, switchBtn_, fingerView_,
             touchIDBtn_})
        containerView_->addSubview(part);
    // Placement comes last because the constraints refer to parts that must already be in the view
    // tree.
    qz_addConstraints();
}

void QZGULoginGestureCodeView::qz_addConstraints() {
    const double side = areaSide();
    // Tall screens push the return and reset buttons further down, to 50 instead of 30.
    const double top = qzgesture::isTallScreen() ? 50 : 30;
    auto root = sharedAs<ui::View>();
    returnBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(root).offset(20);
        make.top().equalTo(root).offset(top);
        make.width().equalTo(20);
        make.height().equalTo(20);
    });
    resetBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(returnBtn_->topAnchor());
        make.bottom().equalTo(returnBtn_->bottomAnchor());
        make.width().equalTo(40);
        make.right().equalTo(root).offset(-20);
    });
    containerView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        make.centerY().equalTo(root);
        make.width().equalTo(side);
        // The label rows, gaps, grid and forget row add up to 190 + side. On a phone that is 190 +
        // 240 = 430.
        make.height().equalTo(25 + 20 + 25 + 20 + 25 + 30 + side + 20 + 25);
    });
    auto container = containerView_;
    titleLoginLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(container);
        make.centerX().equalTo(container);
        make.width().equalTo(200);
        make.height().equalTo(25);
    });
    labelTip_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(titleLoginLabel_->bottomAnchor()).offset(20);
        make.left().right().equalTo(container);
        make.height().equalTo(25);
    });
    labelInAgain_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(labelTip_->bottomAnchor()).offset(20);
        make.left().right().equalTo(container);
        make.height().equalTo(25);
    });
    viewGestureArea_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(labelInAgain_->bottomAnchor()).offset(30);
        make.left().right().equalTo(container);
        make.height().equalTo(side);
    });
    forgetPasswordBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(viewGestureArea_->bottomAnchor()).offset(20);
        make.left().equalTo(container);
        make.height().equalTo(25);
    });
    switchBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(forgetPasswordBtn_->topAnchor());
        make.bottom().equalTo(forgetPasswordBtn_->bottomAnchor());
        make.right().equalTo(container);
    });
    // The Touch ID panel covers exactly the grid's area. setIsShowFingerView swaps the two by
    // hiding one or the other.
    fingerView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(viewGestureArea_); });
    // The small Touch ID button takes the switch button's slot in the forget row.
    touchIDBtn_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(switchBtn_); });
    fingerPanelBtn_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(fingerView_); });
}

// ---- what shows ---------------------------------------------------------------

void QZGULoginGestureCodeView::setIsReturnBtnHidden(bool hidden) { returnBtn_->setHidden(hidden); }
void QZGULoginGestureCodeView::setIsTitleLabelHidden(bool hidden) { titleLoginLabel_->setHidden(hidden); }
void QZGULoginGestureCodeView::setIsForgetPasswordBtnHidden(bool hidden) { forgetPasswordBtn_->setHidden(hidden); }
void QZGULoginGestureCodeView::setIsSwitchBtnHidden(bool hidden) { switchBtn_->setHidden(hidden); }

void QZGULoginGestureCodeView::setIsShowFingerView(bool show) {
    isShowFingerView_ = show;
    // Turning the panel off again leaves the forget title as it is.
    if (show) forgetPasswordBtn_->setTitle(loginByPasswordTitle(), ui::ControlStateNormal);
    viewGestureArea_->setHidden(show);
    fingerView_->setHidden(!show);
    // The small button is hidden whenever the panel shows or Touch ID is not offered. Turning the
    // panel off does not bring it back; setIsTouchIDButton does that.
    if (show || !isTouchIDButton_) touchIDBtn_->setHidden(true);
}

void QZGULoginGestureCodeView::setIsTouchIDButton(bool offer) {
    isTouchIDButton_ = offer;
    // Shown only when it is offered and the panel is not covering the grid.
    touchIDBtn_->setHidden(!(offer && !isShowFingerView_));
}

// ---- touches ------------------------------------------------------------------

std::shared_ptr<ui::Touch> QZGULoginGestureCodeView::trackedTouch(const ui::TouchSet& touches, bool beginning) {
    // Returns the touch to follow or null. It looks first for the finger already being followed. A
    // different finger is ignored while that one is still down. A new finger is taken only from a
    // began event, and then the first touch of the set is taken.
    if (touches.empty()) return nullptr;
    // tracked_ is weak, so a touch the system has released counts as no current finger.
    if (auto current = tracked_.lock()) {
        for (const auto& touch : touches)
            if (touch == current) return touch;
        const bool drawing = current->phase() != ui::Touch::Phase::Ended &&
                             current->phase() != ui::Touch::Phase::Cancelled;
        if (drawing) return nullptr;  // a second finger while one draws
    }
    if (!beginning) return nullptr;  // a finger that began before this view took touches
    tracked_ = touches.front();
    return touches.front();
}

void QZGULoginGestureCodeView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    auto touch = trackedTouch(touches, true);
    if (!touch) return;
    // Drawing starts only while the gesture lock is open. Otherwise the touch is passed up to the
    // base view.
    if (QZLocalPersistenceUtil::sharedInstance().gestureLockOpen()) {
        checkPointWithTouches({touch});
    } else {
        ui::View::touchesBegan(touches, event);
    }
}

void QZGULoginGestureCodeView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (auto touch = trackedTouch(touches, false)) checkPointWithTouches({touch});
}

void QZGULoginGestureCodeView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    if (!trackedTouch(touches, false)) return;
    // The finger is forgotten before the result is handled, so the next began event can take a new
    // one.
    tracked_.reset();
    finishDrawing();
}

void QZGULoginGestureCodeView::touchesCancelled(const ui::TouchSet& touches, const ui::Event&) {
    if (!trackedTouch(touches, false)) return;
    tracked_.reset();
    finishDrawing();
}

void QZGULoginGestureCodeView::checkPointWithTouches(const ui::TouchSet& touches) {
    const auto& touch = touches.front();
    // The probe is in the grid's coordinates, the same space as the dot frames. currentPoint_ is
    // the previous position in this view's own coordinates.
    const auto probe = touch->locationInView(viewGestureArea_.get());
    currentPoint_ = touch->previousLocationInView(this);
    for (const auto& dot : circleViews_) {
        // The first dot whose frame holds the probe wins. On a phone a probe at (100, 10) falls in
        // tag 1 (x 90 to 150, y 0 to 60) and adds 2.
        if (!dot->frame().contains(probe)) continue;
        // A dot already joined is skipped. This keeps each number at most once and still stops the
        // search.
        if (!dot->isSelected()) {
            dot->setIsSelected(true);
            arrTemp_.push_back(foundation::Value(dot->tag() + 1));
            // Redraw so the connecting line reaches the new dot.
            setNeedsDisplay();
        }
        return;
    }
}

void QZGULoginGestureCodeView::finishDrawing() {
    const auto mark = QZLocalPersistenceUtil::sharedInstance().unlockMarkStatus();
    if (isSettingMark(mark)) checkResultSet();
    else if (isVerifyingMark(mark)) checkResult();
}

// ---- setting ------------------------------------------------------------------

void QZGULoginGestureCodeView::checkResultSet() {
    // A lift with no dot touched changes nothing.
    if (arrTemp_.empty()) return;
    if (arrTemp_.size() < 4) {
        // A drawing with fewer than four dots, e.g. three, starts the setting over, and the next
        // drawing counts as the first again.
        setTimes_ = 0;
        labelInAgain_->setText(QZLocalizedString("QZGULoginGestureCodeView_at_lease_four_point"));
        resetLater();
        return;
    }
    // setTimes_ counts accepted drawings: 1 stores the first, 2 compares with it.
    ++setTimes_;
    if (setTimes_ == 1) {
        resetBtn_->setHidden(false);
        arrFirst_ = arrTemp_;
        // arrTemp_ gets a fresh array, so arrFirst_ keeps the first drawing while the second is
        // captured.
        arrTemp_ = Array();
        arrTemp_.reserve(9);
        labelInAgain_->setText(QZLocalizedString("QZGULoginGestureCodeView_draw_again"));
        showInPreview(&arrFirst_);
        resetLater();
    } else if (setTimes_ == 2) {
        bool same = arrFirst_.size() == arrTemp_.size();
        // Same length and the same number at every position. For example, 1-2-3-6 against 1-2-3-5
        // fails at the last entry.
        for (std::size_t i = 0; same && i < arrTemp_.size(); ++i) same = arrFirst_[i].intValue() == arrTemp_[i].intValue();
        if (!same) {
            failedSet();
            return;
        }
        // The first-login flag is set before the callback, so code that runs from blockGes already
        // sees it.
        QZLocalPersistenceUtil::sharedInstance().setIsSetTouchIDAndGestureInFirstLogin(true);
        successSet();
    }
}

void QZGULoginGestureCodeView::successSet() {
    // A strong hold keeps this view alive while the callback runs.
    auto keep = sharedAs<QZGULoginGestureCodeView>();  // the callback may close the screen
    // The callback gets its own copy of the confirmed pattern.
    const Array pattern = arrTemp_;
    if (blockGes) blockGes(true, pattern);
}

void QZGULoginGestureCodeView::failedSet() {
    labelInAgain_->setText(QZLocalizedString("QZGULoginGestureCodeView_input_password_again"));
    showInPreview(&arrTemp_);
    // Touches stay off until resetLater's reset, so the wrong drawing stays visible for one
    // second.
    setUserInteractionEnabled(false);
    setNeedsDisplay();
    // Back to 1 rather than 0: arrFirst_ is kept, and the next drawing is compared with it again.
    setTimes_ = 1;
    resetLater();
}

// ---- verifying ----------------------------------------------------------------

void QZGULoginGestureCodeView::checkResult() {
    // An empty drawing is not counted as a wrong attempt.
    if (arrTemp_.empty()) return;
    QZLOGF("checkResult %s --- line = %d", __func__, __LINE__);
    if (arrTemp_.size() != arrPassword_.size()) {
        failed();
        return;
    }
    for (std::size_t i = 0; i < arrTemp_.size(); ++i) {
        // The order counts: the same dots joined in a different order are wrong.
        if (!sameEntry(arrTemp_[i], arrPassword_[i])) {
            failed();
            return;
        }
    }
    success();
}

void QZGULoginGestureCodeView::success() {
    QZLOGF("success %s --- line = %d", __func__, __LINE__);
    // Keeps the view alive while blockRightAns runs, since that callback may close the screen.
    auto keep = sharedAs<QZGULoginGestureCodeView>();
    if (blockRightAns) blockRightAns();
}

void QZGULoginGestureCodeView::failed() {
    QZLOGF("failed %s --- line = %d", __func__, __LINE__);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const std::int64_t stored = store.gesWrongTimes();
    // A missing or negative stored count is treated as 0. So a first wrong drawing stores 1, and
    // one after 2 stores 3.
    const std::int64_t count = stored < 1 ? 1 : stored + 1;
    store.setGesWrongTimes(count);
    // A count left at 5 or more (a lockout whose alert never closed) locks out again.
    if (count >= 5) {
        lockOut();
        return;
    }
    // The remaining attempts are 5 minus the count. For example, a count of 3 shows 2, with the
    // footer's plural form chosen for that number.
    labelInAgain_->setText(QZLocalizedString("QZGULoginGestureCodeView_password_wrong_header") +
                           std::to_string(5 - count) +
                           QZLocalizedCountString("QZGULoginGestureCodeView_password_wrong_footer", 5 - count));
    showInPreview(&arrTemp_);
    // As in failedSet, touches stay off until the delayed reset.
    setUserInteractionEnabled(false);
    setNeedsDisplay();
    resetLater();
}

void QZGULoginGestureCodeView::lockOut() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto unlockWindow = QZGesUnLockWindow::sharedInstance();
    // The unlock window is taken away only when it is the key window.
    if (unlockWindow->isKeyWindow()) unlockWindow->removeWindow();
    // Clears the stored login password, the lock, the first-login and Touch ID flags, and the
    // sandbox copy of the gesture lock. Afterwards nothing here can unlock without a new login.
    store.setClientPassword(std::nullopt);
    store.setGestureLockOpen(false);
    store.setIsTemporaryNotSetClicked(false);
    store.setIsSetFingerVerification(false);
    (void)veskit::QZAppUtil::setTouchIDEnable(false);
    store.setIsSetTouchIDInFirstLogin(false);
    store.setIsSetTouchIDAndGestureInFirstLogin(false);
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
    auto alert = ui::AlertController::create(std::nullopt, std::string("尝试次数已达上限，请验证登录密码"),
                                             ui::AlertControllerStyle::Alert);
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [](ui::AlertAction&) {
                                            // Only the alert's button resets the wrong count to 0
                                            // and sends the user to login. Until then the count
                                            // stays at 5 or more.
                                            QZLocalPersistenceUtil::sharedInstance().setGesWrongTimes(0);
                                            foundation::NotificationCenter::defaultCenter().post(
                                                "notigicationPushToLogin");
                                        });
    sure->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
    alert->addAction(sure);
    auto window = ui::Window::keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window or root controller, the alert is dropped. The count stays, so the next
    // wrong drawing locks out again.
    if (!root) {
        QZLOG("lockout alert not shown: no key window with a screen");
        return;
    }
    root->presentViewController(alert, true);
}

void QZGULoginGestureCodeView::showInPreview(const Array* pattern) {
    // A null pattern clears the preview by giving it an empty array. Without a preview view
    // nothing happens.
    if (viewResult_) viewResult_->setArrResult(pattern ? *pattern : Array());
}

void QZGULoginGestureCodeView::resetLater() {
    auto self = sharedAs<QZGULoginGestureCodeView>();
    // The block holds a strong pointer, so the view lives until the reset runs one second later.
    dispatch::mainloop::after(kResetDelay, [self] { self->resetView(); });
}

void QZGULoginGestureCodeView::resetView() {
    showInPreview(nullptr);
    labelInAgain_->setText("");
    setUserInteractionEnabled(true);
    // Clearing every dot and arrTemp_ lets the same dots be joined again in the next drawing.
    for (const auto& dot : circleViews_) dot->setIsSelected(false);
    arrTemp_.clear();
    setNeedsDisplay();
}

// ---- buttons ------------------------------------------------------------------

void QZGULoginGestureCodeView::resetBtnClicked(ui::Control&) {
    // The next accepted drawing is treated as a first drawing. arrFirst_ is replaced then.
    setTimes_ = 0;
    resetBtn_->setHidden(true);
}

void QZGULoginGestureCodeView::returnBtnClicked(ui::Control&) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Restores the mark that applied before this screen, so a later drawing elsewhere is read with
    // the old meaning.
    store.setUnlockMarkStatus(store.lastTimeUnlockStatus());
    // Walks up the superviews to the first one owned by a view controller. It pops that
    // controller's navigation stack without animation and stops there, whether or not a navigation
    // controller exists.
    for (auto view = superview(); view; view = view->superview()) {
        if (auto owner = view->owningViewController()) {
            if (auto navigation = owner->navigationController()) navigation->popViewControllerAnimated(false);
            return;
        }
    }
}

void QZGULoginGestureCodeView::forgetPasswordBtnClicked(ui::Control&) {
    if (blockForgetGesPassword) blockForgetGesPassword();
}

void QZGULoginGestureCodeView::temporaryNotSetClicked(ui::Control&) {
    if (blockNotSet) blockNotSet(false);
}

void QZGULoginGestureCodeView::touchIDBtnMethond(ui::Control&) {
    // Failure and the five-error case only log. Success and the fallback choice run the
    // overridable actions.
    QZDatabaseOperation::sharedInstance().fingerLockMethondWith(
        touchIDSuccessAction(), [] { QZLOG("fail"); }, [] { QZLOG("AndFiveEnterError"); }, touchIDFallbackAction(),
        "验证登录密码", true);
}

std::function<void()> QZGULoginGestureCodeView::touchIDSuccessAction() {
    // A weak capture, so a pending prompt does not keep this view alive.
    std::weak_ptr<QZGULoginGestureCodeView> weak = sharedAs<QZGULoginGestureCodeView>();
    return [weak] {
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        // With the first-login flag set, a Touch ID success counts like a right pattern. Otherwise
        // it records the unlock time, stores the sandbox timestamp and posts a reload instead.
        if (store.isSetTouchIDAndGestureInFirstLogin()) {
            auto self = weak.lock();
            if (self && self->blockRightAns) self->blockRightAns();
            return;
        }
        store.setGestureLockTimeRecord(QZTimeCalculate::sharedInstance().getCurrentTime());
        (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(QZDatabaseOperation::dateInAuthor());
        foundation::NotificationCenter::defaultCenter().post("RELOAD_THE_VIEW_OF_VIEWCONTROLLER");
    };
}

std::function<void()> QZGULoginGestureCodeView::touchIDFallbackAction() {
    // No capture: the fallback uses only the static method and the shared stores.
    return [] {
        QZLOG("AndEnterPassword");
        endWithLoginPassword();
    };
}

void QZGULoginGestureCodeView::endWithLoginPassword() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setGestureLockOpen(false);
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
    store.setIsSetFingerVerification(false);
    (void)veskit::QZAppUtil::setTouchIDEnable(false);
    store.setIsTemporaryNotSetClicked(false);
    store.setIsSetTouchIDInFirstLogin(false);
    store.setIsSetTouchIDAndGestureInFirstLogin(false);
    store.setClientPassword(std::nullopt);
    // The token notice goes out before the unlock window is taken away.
    foundation::NotificationCenter::defaultCenter().post("tokenInvalid");
    auto unlockWindow = QZGesUnLockWindow::sharedInstance();
    if (unlockWindow->isKeyWindow()) unlockWindow->removeWindow();
}

// ---- drawing ------------------------------------------------------------------

void QZGULoginGestureCodeView::draw(const ui::Rect&) {
    auto* context = ui::currentGraphicsContext();
    // Without a graphics context or any joined dot there is nothing to draw.
    if (!context || arrTemp_.empty()) return;
    ui::BezierPath path;
    path.lineWidth = 2;
    bool first = true;
    for (const auto& entry : arrTemp_) {
        // Entries hold dot numbers 1 to 9. Anything outside that range is skipped rather than
        // indexed.
        const auto index = entry.intValue() - 1;
        if (index < 0 || index >= static_cast<std::int64_t>(circleViews_.size())) continue;
        const auto& dot = circleViews_[static_cast<std::size_t>(index)];
        // Dot centres are converted into this view's coordinates. The line therefore passes
        // through the dots even though they sit inside the grid view.
        const auto centre = dot->convertPointTo({dot->bounds().midX(), dot->bounds().midY()}, this);
        // The path goes in drawing order. For example, [1, 5, 9] draws one line along the diagonal
        // from the top-left dot to the bottom-right dot.
        if (first) path.moveTo(centre);
        else path.lineTo(centre);
        first = false;
    }
    context->strokePath(path, qzgesture::patternColor());
}
