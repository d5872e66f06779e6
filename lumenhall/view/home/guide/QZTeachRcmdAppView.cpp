/*
 * Builds the recommended-app guide. build() creates the dimmed button, a frame image holding a
 * rounded icon and a recommend mark, an arrow and an explanation, and then starts observing the
 * status bar's frame changes. frameTop_ is the layout's one moving input. build() and
 * statusBarFrameWillChange set it from the status bar's height and the navigation setting, show()
 * sets it from the target icon's centre, and layoutSubviews places every piece relative to it. A
 * tap on the dimmed layer tells the delegate and detaches the view, and the destructor ends the
 * observation.
 */
#include "view/home/guide/QZTeachRcmdAppView.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZImageTool.h"
#include "view/home/QZScreenIconView.h"
#include "view/home/guide/QZTeachAppCenterView.h"

namespace {
double statusBarHeight() { return ui::Application::shared().statusBarFrame().height(); }
bool navigationChanged() { return QZLocalPersistenceUtil::sharedInstance().isNavgationChanged(); }
}  // namespace

std::shared_ptr<QZTeachRcmdAppView> QZTeachRcmdAppView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QZTeachRcmdAppView>(frame);
    view->build();
    return view;
}

QZTeachRcmdAppView::QZTeachRcmdAppView(const ui::Rect& frame) : ui::View(frame) {}

// Ends the status-bar observation registered in build().
QZTeachRcmdAppView::~QZTeachRcmdAppView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ui::Button> QZTeachRcmdAppView::dimmingBtn() {
    if (!dimmingBtn_) {
        dimmingBtn_ = qzguide::makeDimmingButton();
        dimmingBtn_->addTarget(sharedAs<QZTeachRcmdAppView>(), &QZTeachRcmdAppView::hideAppCenterIntroduceView,
                               ui::ControlEventTouchUpInside);
    }
    return dimmingBtn_;
}

std::shared_ptr<ui::URLImageView> QZTeachRcmdAppView::icon() {
    if (!icon_) {
        icon_ = std::make_shared<ui::URLImageView>();
        // Corner radius 12 with clipping, so the loaded picture is cut to rounded corners.
        icon_->layer()->setCornerRadius(12);
        icon_->setClipsToBounds(true);
    }
    return icon_;
}

void QZTeachRcmdAppView::build() {
    addSubview(dimmingBtn());
    imageView1_ = std::make_shared<ui::ImageView>(ui::Image::named(kFrameImage));
    explanation_ = std::make_shared<ui::ImageView>(ui::Image::named(kExplanationImage));
    arrow_ = std::make_shared<ui::ImageView>(ui::Image::named(kArrowImage));
    // The mark goes into imageView1_ below, not into this view, so it moves with the frame.
    mark_ = std::make_shared<ui::ImageView>(ui::Image::named("recommand"));
    // The images take no touches: a tap on them reaches the dimmed layer.
    for (const auto& v : {imageView1_, explanation_, arrow_}) {
        v->setUserInteractionEnabled(false);
        addSubview(v);
    }
    // The icon and the mark are children of the frame image, so their frames in layoutSubviews are
    // in its coordinates.
    imageView1_->addSubview(icon());
    imageView1_->addSubview(mark_);
    icon()->setImage(QZImageTool::imageFormBundleImageName("app默认图标"));

    const double bar = statusBarHeight();
    // A status bar taller than 20 points gives 120 when the navigation change is set, else 100; a
    // bar of 20 points or less gives 80.
    frameTop_ = navigationChanged() && bar > 20 ? 120 : bar > 20 ? 100 : 80;

    // The handler captures a weak pointer, so the observation does not keep the view alive, and
    // once the view is gone the handler does nothing.
    std::weak_ptr<QZTeachRcmdAppView> weak = sharedAs<QZTeachRcmdAppView>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        sharedAs<QZTeachRcmdAppView>(), ui::Application::WillChangeStatusBarFrameNotification,
        [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->statusBarFrameWillChange(n);
        });
}

void QZTeachRcmdAppView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (dimmingBtn_) dimmingBtn_->setFrame(bounds());
    // A 15-point gap puts the frame's left edge at 12.5.
    const double left = qzguide::cellGap() - 2.5;
    imageView1_->setFrame({left, frameTop_, kFrameSize.width, kFrameSize.height});
    // The icon centred in the frame; the mark's bottom-right corner 2 points beyond the icon's.
    const double side = QZScreenIconView::kPictureSide;
    const ui::Rect iconRect{(kFrameSize.width - side) / 2, (kFrameSize.height - side) / 2, side, side};
    icon()->setFrame(iconRect);
    // The mark is 20 × 20; for an icon ending at 70 on both axes it spans 52 to 72 on each.
    mark_->setFrame({iconRect.maxX() + 2 - 20, iconRect.maxY() + 2 - 20, 20, 20});
    // The arrow hangs from just above the icon's bottom; the explanation overlaps the arrow's end.
    const double iconBottom = frameTop_ + iconRect.maxY();
    const double frameMidX = left + kFrameSize.width / 2;
    // Continuing with left 12.5, the frame's middle is 52.5, so the 40-wide arrow starts at x
    // 32.5; its top is 6 points above the icon's bottom in this view's coordinates.
    arrow_->setFrame({frameMidX - kArrowSize.width / 2, iconBottom - 6, kArrowSize.width, kArrowSize.height});
    // The explanation shares the frame's left edge, and its top is 43.5 points above the arrow's
    // bottom.
    explanation_->setFrame(
        {left, arrow_->frame().maxY() - 43.5, kExplanationSize.width, kExplanationSize.height});
}

void QZTeachRcmdAppView::show(const std::string& iconFid, double iconCenterY) {
    QZScreenIconView::loadIconWithFid(*icon(), iconFid);
    // Without a window the view is not attached, yet frameTop_ is still updated below.
    if (auto window = qzguide::applicationWindow()) {
        window->addSubview(sharedAs<ui::View>());
        remakeConstraints(
            [&](ui::ConstraintMaker& make) { make.edges().equalTo(std::static_pointer_cast<ui::View>(window)); });
    }
    // Centres the 80-point frame on the given y: a centre of 150 puts its top at 110. A later
    // status-bar change replaces this with a fixed value.
    frameTop_ = iconCenterY - kFrameSize.height / 2;
    setNeedsLayout();
    // Lays out at once through the window, which also resolves the edge constraints.
    if (auto window = this->window()) window->layoutIfNeeded();
}

void QZTeachRcmdAppView::statusBarFrameWillChange(const foundation::Notification&) {
    const bool taller = statusBarHeight() > 20;
    // Here the navigation change picks 120 or 100, and no change picks 100 or 80, the taller bar
    // taking the larger value. So with the change set and a 20-point bar this gives 100 where
    // build() gives 80.
    frameTop_ = navigationChanged() ? (taller ? 120 : 100) : (taller ? 100 : 80);
    setNeedsLayout();
}

void QZTeachRcmdAppView::hideAppCenterIntroduceView(ui::Control&) {
    // Held so the view outlives the delegate call and its own removal from the window.
    auto keep = sharedAs<QZTeachRcmdAppView>();
    if (auto d = delegate_.lock()) d->teachRcmdAppViewFinishedShowing(*this);
    removeFromSuperview();
}
