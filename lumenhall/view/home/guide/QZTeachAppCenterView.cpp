/*
 * Builds the dock guide. build() looks up the dock rows in the home table and records two numbers:
 * where the app-center record sits among them and how many rows there are. layoutSubviews turns
 * those two numbers into the marker's and the explanation's frames. show() attaches the view to
 * the application window with edge constraints, and a tap on the dimmed button runs
 * hideAppCenterIntroduceView, which tells the delegate and detaches the view. Without an
 * app-center row, showView_ stays false, layout stops after sizing the dimmed layer, and show()
 * returns at once.
 */
#include "view/home/guide/QZTeachAppCenterView.h"

#include <algorithm>

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "utility/log/LogHelper.h"

namespace qzguide {

// The smaller side of the screen is four 75-point cells plus five gaps. A 375 × 667 screen gives
// (375 − 300) / 5 = 15; a 320-point side gives 4.
double cellGap() {
    const auto s = ui::Screen::main().bounds().size;
    return (std::min(s.width, s.height) - 300) / 5;
}

std::shared_ptr<ui::Window> applicationWindow() {
    if (auto delegate = ui::ApplicationMain::delegate())
        if (auto window = delegate->window()) return window;
    // Used when there is no application delegate or the delegate has no window.
    const auto windows = ui::Window::visibleWindows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<ui::Button> makeDimmingButton() {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setBackgroundColor(ui::Color::black().withAlpha(0.67));
    button->setAccessibilityIdentifier("dimmingBtn");
    return button;
}

}  // namespace qzguide

namespace {
constexpr const char* kDockTable = "bottomModelArrTable";
constexpr const char* kAppCenterPackage = "appStoreIcon";
constexpr double kShift = 80;  // the explanation's offset from the marker
}  // namespace

std::shared_ptr<QZTeachAppCenterView> QZTeachAppCenterView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QZTeachAppCenterView>(frame);
    // build() runs only after make_shared, so that sharedAs, used for the button's target, has an
    // owner.
    view->build();
    return view;
}

QZTeachAppCenterView::QZTeachAppCenterView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::Button> QZTeachAppCenterView::dimmingBtn() {
    if (!dimmingBtn_) {
        dimmingBtn_ = qzguide::makeDimmingButton();
        // The dimmed layer is sized to the whole view in layoutSubviews, so a tap anywhere off the
        // images ends the guide.
        dimmingBtn_->addTarget(sharedAs<QZTeachAppCenterView>(), &QZTeachAppCenterView::hideAppCenterIntroduceView,
                               ui::ControlEventTouchUpInside);
    }
    return dimmingBtn_;
}

void QZTeachAppCenterView::build() {
    addSubview(dimmingBtn());
    explanation_ = std::make_shared<ui::ImageView>(ui::Image::named(kExplanationImage));
    marker_ = std::make_shared<ui::ImageView>(ui::Image::named(kMarkerImage));
    // The images take no touches: a tap on them reaches the dimmed layer.
    explanation_->setUserInteractionEnabled(false);
    marker_->setUserInteractionEnabled(false);
    addSubview(explanation_);
    addSubview(marker_);

    std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
    // A missing database or table leaves rows empty, which counts as no app center. Rows that are
    // not QZModelAppCommonInfo are dropped, so dockIndex_ and dockCount_ count only the kept rows.
    if (auto db = Rowbase::shareDatabase(); db && db->vt_isExistTable(kDockTable))
        for (const auto& row : db->vt_lookupTable(kDockTable, QZModelAppCommonInfo::reflection()))
            if (auto model = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(model);
    // A record without a pkgName never matches.
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [](const auto& m) { return m->pkgName && *m->pkgName == kAppCenterPackage; });
    showView_ = found != rows.end();
    if (!showView_) {
        QZLOG("no app center in the dock: no guide");
        // The explanation and the marker stay added but are never positioned.
        return;
    }
    dockIndex_ = found - rows.begin();
    dockCount_ = static_cast<long>(rows.size());
    setNeedsLayout();
}

void QZTeachAppCenterView::layoutSubviews() {
    ui::View::layoutSubviews();
    const auto b = bounds();
    if (dimmingBtn_) dimmingBtn_->setFrame(b);
    if (!showView_ || dockCount_ < 1) return;
    const double g = qzguide::cellGap(), cell = qzguide::kCellWidth;
    const double m = static_cast<double>(dockIndex_), n = static_cast<double>(dockCount_);
    const double dockWidth = (g + cell) * n - g;
    // Worked example with g = 15, n = 3, m = 0 and a midX of 187.5. The dock is 90 × 3 − 15 = 255
    // wide and starts at 187.5 − 127.5 = 60, so the marker's centre is 60 + 37.5 = 97.5.
    const double markerX = b.midX() + (g + cell) * m - dockWidth / 2 + cell / 2;
    // The marker's bottom edge sits 10 points above the view's bottom.
    const double markerBottom = b.maxY() - 10;
    marker_->setFrame({markerX - kMarkerSize.width / 2, markerBottom - kMarkerSize.height, kMarkerSize.width,
                       kMarkerSize.height});
    // Towards the middle of the dock, kept inside the view.
    const double wanted = markerX + (m / n < 0.5 ? kShift : -kShift);
    double x = wanted - kExplanationSize.width / 2;
    // Continuing the example on a 375-wide view: m / n = 0 gives 97.5 + 80 = 177.5, so x = 177.5 −
    // 115 = 62.5, which lies inside the allowed 0 to 375 − 230 = 145.
    x = std::max(b.minX(), std::min(x, b.maxX() - kExplanationSize.width));
    explanation_->setFrame({x, marker_->frame().minY() - kExplanationSize.height, kExplanationSize.width,
                            kExplanationSize.height});
}

void QZTeachAppCenterView::show() {
    if (!showView_) return;
    auto window = qzguide::applicationWindow();
    if (!window) return;
    window->addSubview(sharedAs<ui::View>());
    // The edges follow the window, so the guide covers it at any size; layoutIfNeeded applies that
    // size now, so the marker's frames are computed at once.
    remakeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(std::static_pointer_cast<ui::View>(window)); });
    window->layoutIfNeeded();
}

void QZTeachAppCenterView::hideAppCenterIntroduceView(ui::Control&) {
    // The strong reference keeps the view alive through the delegate call and removeFromSuperview,
    // since the window may hold the only other reference.
    auto keep = sharedAs<QZTeachAppCenterView>();
    if (auto d = delegate_.lock()) d->appCenterTeachViewFinishedShowing(*this);
    removeFromSuperview();
}
