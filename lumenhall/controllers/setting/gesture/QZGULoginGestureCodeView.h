#pragma once

// The body of every gesture screen: the 3 by 3 grid of dots on which the user
// draws a pattern, with the title, tip and message labels, the return, reset,
// forget and switch buttons, and the Touch ID button and panel.
//
// A pattern is the numbers 1 to 9 (dot tag + 1) in the order the dots joined,
// each at most once. What a finished drawing means comes from the settings
// store's unlockMarkStatus when it ends: 0, 3, 4, 5 set a pattern (drawn
// twice alike, at least 4 dots); 1, 2, 7, 8 verify against arrPassword, with
// five attempts counted in the store's gesWrongTimes; the fifth (or any at or
// past 5) ends the lock and sends the user to the login screen.
//
// The owner sets the four callbacks right after creating the view; an unset
// callback is skipped. A variant keeps the capture, setting, checking and
// reset and gives its own placing of the parts (qz_addConstraints), button
// event, Touch ID image and answers, fifth-wrong-drawing handling and
// preview. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class Label;
class Touch;
}  // namespace ui
class QZGUCircleView;
class QZGUResultView;

class QZGULoginGestureCodeView : public ui::View {
public:
    using Array = foundation::Value::Array;

    // A view built and laid out (constraints) for the device's idiom. Call
    // setUp() once it is owned by a shared_ptr (create() does both).
    explicit QZGULoginGestureCodeView(const ui::Rect& frame = {});
    static std::shared_ptr<QZGULoginGestureCodeView> create(const ui::Rect& frame = {});
    void setUp();

    // ---- geometry
    // Dot side: 60 on a phone, 80 on a pad; the gap between dots is 30 on both.
    static double dotSide();
    static double areaSide();

    // ---- parts (created with the view)
    const std::vector<std::shared_ptr<QZGUCircleView>>& circleViews() const { return circleViews_; }
    std::shared_ptr<ui::View> viewGestureArea() const { return viewGestureArea_; }
    std::shared_ptr<ui::View> containerView() const { return containerView_; }
    std::shared_ptr<ui::View> fingerView() const { return fingerView_; }
    std::shared_ptr<ui::Button> returnBtn() const { return returnBtn_; }
    std::shared_ptr<ui::Button> resetBtn() const { return resetBtn_; }
    std::shared_ptr<ui::Button> forgetPasswordBtn() const { return forgetPasswordBtn_; }
    std::shared_ptr<ui::Button> switchBtn() const { return switchBtn_; }
    std::shared_ptr<ui::Button> touchIDBtn() const { return touchIDBtn_; }
    std::shared_ptr<ui::Button> fingerPanelBtn() const { return fingerPanelBtn_; }
    std::shared_ptr<ui::Label> titleLoginLabel() const { return titleLoginLabel_; }
    std::shared_ptr<ui::Label> labelTip() const { return labelTip_; }
    std::shared_ptr<ui::Label> labelInAgain() const { return labelInAgain_; }
    // The small preview of the first or the wrong drawing; none unless a variant makes one.
    std::shared_ptr<QZGUResultView> viewResult() const { return viewResult_; }

    // ---- state
    const Array& arrTemp() const { return arrTemp_; }
    const Array& arrFirst() const { return arrFirst_; }
    const Array& arrPassword() const { return arrPassword_; }
    // The pattern a verification compares with (the stored one).
    void setArrPassword(Array password) { arrPassword_ = std::move(password); }
    std::int64_t setTimes() const { return setTimes_; }
    ui::Point currentPoint() const { return currentPoint_; }

    // ---- what shows
    void setIsReturnBtnHidden(bool hidden);
    void setIsTitleLabelHidden(bool hidden);
    void setIsForgetPasswordBtnHidden(bool hidden);
    void setIsSwitchBtnHidden(bool hidden);
    // YES: the Touch ID panel in place of the dots, and the forget button for the login password.
    void setIsShowFingerView(bool show);
    bool isShowFingerView() const { return isShowFingerView_; }
    // YES offers the small Touch ID button (while the panel is not shown).
    void setIsTouchIDButton(bool offer);
    bool isTouchIDButton() const { return isTouchIDButton_; }

    // ---- callbacks
    std::function<void(bool, const Array&)> blockGes;  // a setting confirmed: YES and the pattern
    std::function<void(bool)> blockNotSet;              // the switch button: NO
    std::function<void()> blockRightAns;                // a verification matched (or Touch ID, first login)
    std::function<void()> blockForgetGesPassword;       // the forget button

    // Clears the drawing and the message, enables touches, deselects every dot.
    void resetView();
    // The way out through the login password: lock and Touch ID off, the
    // framework's copies and the login password cleared, "tokenInvalid"
    // posted, the unlock window taken away when key.
    static void endWithLoginPassword();

    // ---- touches and buttons
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    void returnBtnClicked(ui::Control&);
    void resetBtnClicked(ui::Control&);
    void forgetPasswordBtnClicked(ui::Control&);
    void temporaryNotSetClicked(ui::Control&);
    void touchIDBtnMethond(ui::Control&);

    // The lines between the joined dots (line width 2, round caps and joins).
    void draw(const ui::Rect& rect) override;

protected:
    // Places the parts (here by constraints for the device's idiom).
    virtual void qz_addConstraints();
    // The event on which the return, reset, forget, switch and Touch ID text buttons act.
    virtual ui::ControlEvents buttonEvent() const;
    // The image of the Touch ID panel's button.
    virtual std::string fingerImageName() const;
    // The forget button's title while the Touch ID panel shows.
    virtual std::string loginByPasswordTitle() const;
    // What the Touch ID prompt's success and its fallback choice do.
    virtual std::function<void()> touchIDSuccessAction();
    virtual std::function<void()> touchIDFallbackAction();
    // The wrong drawing that reaches five: the session ends here.
    virtual void lockOut();
    void setViewResult(std::shared_ptr<QZGUResultView> preview) { viewResult_ = std::move(preview); }

private:
    std::shared_ptr<ui::Button> plainButton(const std::string& title, ui::Color color);
    void checkPointWithTouches(const ui::TouchSet& touches);
    void finishDrawing();
    void checkResult();
    void checkResultSet();
    void success();
    void failed();
    void successSet();
    void failedSet();
    void showInPreview(const Array* pattern);
    void resetLater();
    // The finger this drawing follows; other fingers are ignored.
    std::shared_ptr<ui::Touch> trackedTouch(const ui::TouchSet& touches, bool beginning);

    std::vector<std::shared_ptr<QZGUCircleView>> circleViews_;
    std::shared_ptr<ui::View> viewGestureArea_, containerView_, fingerView_;
    std::shared_ptr<ui::Button> returnBtn_, resetBtn_, forgetPasswordBtn_, switchBtn_, touchIDBtn_, fingerPanelBtn_;
    std::shared_ptr<ui::Label> titleLoginLabel_, labelTip_, labelInAgain_;
    std::shared_ptr<QZGUResultView> viewResult_;

    Array arrTemp_, arrFirst_, arrPassword_;
    std::int64_t setTimes_ = 0;
    ui::Point currentPoint_;
    bool isShowFingerView_ = false;
    bool isTouchIDButton_ = false;
    std::weak_ptr<ui::Touch> tracked_;
};
