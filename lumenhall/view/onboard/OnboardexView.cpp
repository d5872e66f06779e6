/*
 * Builds a full-screen onboarding pager: a paging scroll view with one image page per name for the
 * current orientation, each page carrying two slogan labels, and an enter button on the last page.
 * create builds the view and listens for status bar frame changes. Each change swaps the page
 * images for the new orientation and, for a short time, pins the scroll offset to the current
 * page. show attaches the view to the app delegate's window or to the first visible window. The
 * enter button stores false for the launch-introduction flag, then fades the view out and removes
 * it.
 */
#include "view/onboard/OnboardexView.h"

#include <chrono>
#include <cmath>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

// Only the pad idiom counts here. isPad picks font sizes and offsets, while usesTabletPages picks
// the images and the button layout.
bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }
// The image lists, the button's distance and size: tablet values for every idiom but the phone;
// a device that reports no idiom counts as a phone.
bool usesTabletPages() {
    const auto idiom = ui::Device::current().userInterfaceIdiom();
    return idiom != ui::UserInterfaceIdiom::Phone && idiom != ui::UserInterfaceIdiom::Unspecified;
}

std::shared_ptr<ui::Label> sloganLabel(const std::string& text, double fontSize) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

std::shared_ptr<OnboardexView> OnboardexView::create(const ui::Rect& frame) {
    auto view = std::make_shared<OnboardexView>(frame);
    view->build();
    // The observer captures the view weakly, so the subscription does not keep it alive.
    std::weak_ptr<OnboardexView> weak = view;
    foundation::NotificationCenter::defaultCenter().addObserver(
        view, ui::Application::DidChangeStatusBarFrameNotification,
        [weak](const foundation::Notification& notification) {
            if (auto self = weak.lock()) self->orientationDidChange(notification);
        });
    return view;
}

OnboardexView::OnboardexView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::ScrollView> OnboardexView::launchScrollView() {
    if (!launchScrollView_) {
        launchScrollView_ = std::make_shared<ui::ScrollView>();
        launchScrollView_->setPagingEnabled(true);
        launchScrollView_->setBounces(false);
        launchScrollView_->setShowsHorizontalScrollIndicator(false);
        launchScrollView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        // White level 0 with alpha 0.67 gives a translucent dark backdrop behind the pages.
        launchScrollView_->setBackgroundColor(ui::Color::white(0, 0.67));
        // The view is its own scroll delegate, which lets scrollViewDidScroll track the page.
        launchScrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(sharedAs<OnboardexView>()));
    }
    return launchScrollView_;
}

std::shared_ptr<ui::Button> OnboardexView::enterBtn() {
    if (!enterBtn_) {
        enterBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        enterBtn_->setTitle(std::string(kEnterTitle), ui::ControlStateNormal);
        enterBtn_->setBackgroundImage(ui::Image::named("launchButton"), ui::ControlStateNormal);
        enterBtn_->titleLabel()->setFont(ui::Font::systemFont(isPad() ? 20 : 15));
        enterBtn_->addTarget(sharedAs<OnboardexView>(), &OnboardexView::enterBtnAction, ui::ControlEventTouchUpInside);
    }
    return enterBtn_;
}

const std::vector<std::string>& OnboardexView::currentImageNames() const {
    // Any orientation other than portrait selects the landscape list.
    return ui::Screen::main().orientation() == ui::InterfaceOrientation::Portrait ? porImageNames_ : landImageNames_;
}

void OnboardexView::build() {
    if (usesTabletPages()) {
        porImageNames_ = {"OnboardexPortrait_1", "OnboardexPortrait_2"};
        landImageNames_ = {"OnboardexLandscape_1", "OnboardexLandscape_2"};
    } else {
        porImageNames_ = {"OnboardexPortrait_ip_1", "OnboardexPortrait_ip_2"};
        // On phones both lists are the same, so a rotation loads the same images again.
        landImageNames_ = porImageNames_;
    }

    auto scroll = launchScrollView();
    addSubview(scroll);
    scroll->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(sharedAs<ui::View>()); });

    const bool pad = isPad();
    const bool tablet = usesTabletPages();
    // From system 11 on, the upper slogan is pinned to the page's safe-area top; on earlier
    // systems it is pinned to the page top.
    const bool safeAreaTop = ui::Device::current().systemMajorVersion() >= 11;
    const auto& names = currentImageNames();
    std::shared_ptr<ui::ImageView> previous;
    for (std::size_t index = 0; index < names.size(); ++index) {
        // The last page gets the alternate slogans and the enter button.
        const bool last = index + 1 == names.size();
        auto page = std::make_shared<ui::ImageView>(ui::Image::named(names[index]));
        scroll->addSubview(page);
        imageViews_.push_back(page);

        auto upper = sloganLabel(last ? kLastUpperText : kUpperText, pad ? 35 : 25);
        auto lower = sloganLabel(last ? kLastLowerText : kLowerText, pad ? 20 : 13);
        page->addSubview(upper);
        page->addSubview(lower);
        upper->makeConstraints([&](ui::ConstraintMaker& make) {
            make.centerX().equalTo(page);
            make.top()
                .equalTo(safeAreaTop ? page->safeAreaAnchor(ui::LayoutAttribute::Top) : page->topAnchor())
                .offset(pad ? 100 : 60);
        });
        lower->makeConstraints([&](ui::ConstraintMaker& make) {
            make.centerX().equalTo(page);
            make.top().equalTo(upper->bottomAnchor()).offset(20);
        });
        if (last) {
            // This is enabled on the last page only, so the enter button placed on that image page
            // can receive touches.
            page->setUserInteractionEnabled(true);
            auto button = enterBtn();
            page->addSubview(button);
            button->makeConstraints([&](ui::ConstraintMaker& make) {
                make.centerX().equalTo(page);
                make.bottom().equalTo(page).offset(-(tablet ? 160 : 140));
                // On tablets no size is set, so the button keeps its own size.
                if (!tablet) make.size().equalTo(ui::Size{240, 48});
            });
        }

        // Pages fill the scroll view and sit side by side without spacing.
        page->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().bottom().equalTo(scroll);
            make.width().height().equalTo(scroll);
            if (previous) {
                // Each page is chained to the previous page's right edge, and the last page is
                // pinned to the scroll's right edge, so the content is as wide as the page count
                // times the scroll width.
                make.left().equalTo(previous->rightAnchor());
            } else {
                make.left().equalTo(scroll);
            }
            if (last) make.right().equalTo(scroll);
        });
        previous = page;
    }
}

void OnboardexView::show() {
    std::shared_ptr<ui::Window> window;
    // The application delegate's window comes first, then the first visible window; with neither,
    // the view is not shown.
    if (auto delegate = ui::ApplicationMain::delegate()) window = delegate->window();
    if (!window) {
        const auto windows = ui::Window::visibleWindows();
        if (windows.empty()) return;
        window = windows.front();
    }
    window->addSubview(sharedAs<ui::View>());
    // remakeConstraints replaces any earlier edge constraints, so calling show again binds the
    // view to the new window.
    remakeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(std::static_pointer_cast<ui::View>(window)); });
    // Layout is forced so the pages have frames before they are first displayed.
    window->layoutIfNeeded();
}

void OnboardexView::enterBtnAction(ui::Control&) {
    QZLocalPersistenceUtil::setLaunchIntroduceShow(false);
    hideOnboardexView();
}

void OnboardexView::hideOnboardexView() {
    std::weak_ptr<OnboardexView> weak = sharedAs<OnboardexView>();
    ui::View::animate(0.5, [weak] {
        if (auto self = weak.lock()) self->setAlpha(0);
    });
    // Removal is timed separately, at the same 500 ms as the fade, rather than from the
    // animation's completion.
    dispatch::mainloop::after(std::chrono::milliseconds(500), [weak] {
        if (auto self = weak.lock()) self->removeFromSuperview();
    });
}

void OnboardexView::orientationDidChange(const foundation::Notification&) {
    dragByRotate_ = true;
    // Each rotation gets a sequence number, and only the callback of the latest one clears
    // dragByRotate_. Quick rotations therefore keep the offset pinned until 250 ms after the last.
    const std::uint64_t rotation = ++rotation_;
    std::weak_ptr<OnboardexView> weak = sharedAs<OnboardexView>();
    dispatch::mainloop::after(std::chrono::milliseconds(250), [weak, rotation] {
        auto self = weak.lock();
        if (self && self->rotation_ == rotation) self->dragByRotate_ = false;
    });
    const auto& names = currentImageNames();
    // The loop stops at the shorter of the two lists, so neither is indexed past its end.
    for (std::size_t index = 0; index < imageViews_.size() && index < names.size(); ++index)
        imageViews_[index]->setImage(ui::Image::named(names[index]));
}

void OnboardexView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (dragByRotate_) {
        // While rotating, every scroll is reset to currentPage_ times the new width; e.g. page 1
        // at a width of 768 holds x = 768.
        const ui::Point hold{scrollView.frame().width() * currentPage_, 0};
        if (scrollView.contentOffset() != hold) scrollView.setContentOffset(hold);
        return;
    }
    // This check comes after the rotation hold, so only the page tracking below is limited to this
    // view's own scroll view.
    if (&scrollView != launchScrollView_.get()) return;
    const double width = scrollView.frame().width();
    if (width <= 0) return;
    // Rounds to the nearest page; e.g. offset 500 at width 768 gives floor(0.65 + 0.5) = 1.
    currentPage_ = static_cast<std::int32_t>(std::floor(scrollView.contentOffset().x / width + 0.5));
}
