/*
 * Runs the alternative application detail screen. viewDidLoad makes the install-state timer and
 * sends the detail request, and the reply builds the page once through
 * createTheViewOfNewAppDetailcontroller. The page has a header with icon, name and size. Below it
 * a scroll view holds the folded introduction, the folded latest changes and the delivery rows,
 * and a bottom bar holds the operation button. Unfolding a text lays out again the sections under
 * it. Each tick looks at the device once, decides appState_ by system band and retitles the
 * button, and isOffTimer_ stops ticks while the install flow works.
 */
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZDetailOperationButton.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZFoldText.h"
#include "view/QZImageTool.h"
#include "view/home/QZScreenIconView.h"

using foundation::Value;

namespace {

// A grey of equal red, green and blue parts, used for the page's texts and lines.
ui::Color grey(double n) { return ui::Color::rgb(n, n, n); }

// A label on a clear background, left-aligned unless an alignment is given.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size, const ui::Color& color,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// A one-point line in the page's light grey, drawn between sections.
std::shared_ptr<ui::View> separator(const ui::Rect& frame) {
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(grey(221));
    return line;
}

// The version text before the first "#qze", or the whole text when it has none: "2.3.1#qzeX" shows
// "2.3.1".
std::string versionShown(const std::optional<std::string>& versionName) {
    const std::string name = versionName.value_or("");
    return name.substr(0, name.find("#qze"));
}

}  // namespace

QZAppDetailVeyViewController::QZAppDetailVeyViewController() = default;

// The timer goes with the screen (its destructor invalidates it).
QZAppDetailVeyViewController::~QZAppDetailVeyViewController() {
    // Removes this screen's notification observations, so none reaches it after it is freed,
    // whether or not stopObservingStatusBar ran.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// The two properties let a caller that knows only the registered name hand over the record and
// state before the screen loads.
void QZAppDetailVeyViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZAppDetailVeyViewController>("QZAppDetailVeyViewController", "QZViewController");
    registry.property("QZAppDetailVeyViewController", "appInfoModel", &QZAppDetailVeyViewController::setAppInfoModel,
                      &QZAppDetailVeyViewController::appInfoModel);
    registry.property("QZAppDetailVeyViewController", "appState", &QZAppDetailVeyViewController::setAppState,
                      &QZAppDetailVeyViewController::appState);
}

// ---- life cycle

void QZAppDetailVeyViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    // Ticks run from the start; only the install flow turns them off.
    isOffTimer_ = false;
    view()->setBackgroundColor(ui::Color::white());
    // The page's frames count from the top of the screen, under the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdgeAll);
    setExtendedLayoutIncludesOpaqueBars(true);
    setTitleLookup(QZLocalizedLookup("QZNewAppDetailViewController_Title_Name"));
    // The timer calls refreshTimerMethond while the screen is shown, and the screen passes the
    // app's activity changes on to it.
    refreshTimer_ = QZInstallStateTimer::forScreen(
        sharedAs<QZAppDetailVeyViewController>(), &QZAppDetailVeyViewController::refreshTimerMethond,
        dispatch::mainloop::kDefaultMode, QZInstallStateTimer::ObserveWhile::Shown,
        &QZAppDetailVeyViewController::appBecomeActiveAppDetail,
        &QZAppDetailVeyViewController::appEnterBackgroundAppDetail);
    // The page is not built here; the detail reply builds it.
    requestOfgetAppNewDetailMessage();
    // The state decisions of each tick read and change this mark.
    markInstall_ = 0;
    observeStatusBar();
}

void QZAppDetailVeyViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // The install flow hears of each appearance before ticks resume.
    installFlow()->screenWillAppear();
    if (refreshTimer_) refreshTimer_->viewWillAppear();
}

void QZAppDetailVeyViewController::viewDidAppear(bool animated) {
    QZViewController::viewDidAppear(animated);
    // The installed applications are read again from the database each time the screen has
    // appeared.
    allInstalledAppArray_ = QZDatabaseOperation::sharedInstance().getAllInstalledAppsMessage();
}

void QZAppDetailVeyViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    // Ticks pause while the screen is away.
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
    // Not renewed when the screen shows again.
    stopObservingStatusBar();
}

// The flag keeps a second call from adding a second observer; the block holds the screen weakly.
void QZAppDetailVeyViewController::observeStatusBar() {
    if (observingStatusBar_) return;
    observingStatusBar_ = true;
    std::weak_ptr<QZAppDetailVeyViewController> weak = sharedAs<QZAppDetailVeyViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(sharedAs<QZAppDetailVeyViewController>()),
        ui::Application::DidChangeStatusBarFrameNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->callInFrameAdjust();
        });
}

// Only the status-bar observation goes; a second call does nothing while the flag is false.
void QZAppDetailVeyViewController::stopObservingStatusBar() {
    if (!observingStatusBar_) return;
    observingStatusBar_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(this,
                                                                   ui::Application::DidChangeStatusBarFrameNotification);
}

// Pops without animation, and only when there is a navigation controller.
void QZAppDetailVeyViewController::returnBtnClicked() {
    if (auto navigation = navigationController()) (void)navigation->popViewControllerAnimated(false);
}

// ---- the page

std::string QZAppDetailVeyViewController::sizeText(std::optional<std::int64_t> appSize) {
    // A size below zero means nothing: it shows as none.
    const float megabytes = static_cast<float>(std::max<std::int64_t>(appSize.value_or(0), 0)) * std::pow(2.0f, -20.0f);
    // For 5242880 bytes: 5242880 × 2^-20 = 5.00, shown "5.00"; the caller adds the unit.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(megabytes));
    return text;
}

// The time is in milliseconds: 1500000000123 becomes 1500000000 seconds before dataInAuthor_2
// formats it. A missing time, an empty result and "(null)" all give the same fixed text.
std::string QZAppDetailVeyViewController::deliveryDate(std::optional<std::int64_t> modifiedTime) {
    if (!modifiedTime) return "2017-07-11";
    const long seconds = static_cast<long>(static_cast<double>(*modifiedTime) / 1000);
    const std::string date = QZDatabaseOperation::dataInAuthor_2(Value(std::to_string(seconds)));
    return date.empty() || date == "(null)" ? "2017-07-11" : date;
}

// The bar is 51 high and 2 wider than the screen, so its side borders fall outside it. It rises 20
// for a changed navigation and 20 more when the status bar is not 20 high. On a 667-high screen
// with both, its top is 667 − 50 − 40 = 577.
ui::Rect QZAppDetailVeyViewController::bottomBarFrame() {
    const ui::Size screen = ui::Screen::main().bounds().size;
    double d = QZLocalPersistenceUtil::sharedInstance().isNavgationChanged() ? 20 : 0;
    if (ui::Screen::main().statusBarHeight() != 20) d += 20;
    return {-1, screen.height - 50 - d, screen.width + 2, 51};
}

// The bar is found by its tag, so before the page is built nothing moves.
void QZAppDetailVeyViewController::callInFrameAdjust() {
    if (auto bar = view()->viewWithTag(kBottomBarTag)) bar->setFrame(bottomBarFrame());
}

// judge gives how many characters fit folded. An unfolded request, or a text shorter than that,
// shows the whole text; in every case the view's height then follows the text.
void QZAppDetailVeyViewController::showText(ui::TextView& textView, const std::string& text, bool folded) {
    const long n = QZFoldText::judge(textView, kTextSize, kTextKern);
    if (!folded || QZFoldText::length(text) < n) {
        textView.setAttributedText(QZFoldText::styled(text, kTextSize));
    } else {
        // The first n − 10 characters and five dots; black over the kept text
        // but its last character, and over the dots.
        const std::string kept = QZFoldText::cut(text, n - 10);
        // With n of 60 the kept text is 50 characters: black covers characters 0 to 48 and the
        // dots at 50 to 54, and character 49 keeps the styled colour.
        const auto length = static_cast<std::size_t>(QZFoldText::length(kept));
        ui::AttributedString shown = QZFoldText::styled(kept + ".....", kTextSize);
        ui::TextAttributes black;
        black.foregroundColor = ui::Color::black();
        // The guard keeps the unsigned length from going below zero when nothing is kept.
        if (length >= 1) shown.addAttributes(black, {0, length - 1});
        shown.addAttributes(black, {length, 5});
        textView.setAttributedText(shown);
    }
    ui::Rect frame = textView.frame();
    // The height is measured only after the text is set, at the view's current width.
    frame.size.height = QZFoldText::heightForString(textView, static_cast<float>(frame.width()));
    textView.setFrame(frame);
}

// Adds a title at titleTop and, 5 below it, a folded text view 15 in from each side, then returns
// the text view. The clear button over the text is the sender the unfold action gets.
std::shared_ptr<ui::TextView> QZAppDetailVeyViewController::addTextSection(
    ui::View& parent, double titleTop, const char* titleKey, const std::string& text,
    void (QZAppDetailVeyViewController::*unfoldAction)(ui::Control&), const char* foldId) {
    const double W = ui::Screen::main().bounds().size.width;
    auto title = label({15, titleTop, 100, 20}, QZLocalizedString(titleKey), 12, grey(51));
    parent.addSubview(title);
    const ui::Rect t = title->frame();
    auto textView = std::make_shared<ui::TextView>(ui::Rect{t.x(), t.maxY() + 5, W - 2 * t.x(), 30});
    textView->setBackgroundColor(ui::Color::white());
    textView->setTextColor(grey(51));
    textView->setEditable(false);
    textView->setScrollEnabled(false);
    showText(*textView, text, true);
    parent.addSubview(textView);

    // The clear button over the text unfolds it.
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    // The button covers only the folded text; unfold later resizes it and turns its touches off.
    button->setFrame({0, 0, textView->frame().width(), textView->frame().height()});
    button->setBackgroundColor(ui::Color::clear());
    button->setAlpha(0.02);
    button->setAccessibilityIdentifier(foldId);
    std::weak_ptr<QZAppDetailVeyViewController> weak = sharedAs<QZAppDetailVeyViewController>();
    button->addTarget(
        button,
        [weak, unfoldAction](ui::Control& sender) {
            // Through the member pointer one builder serves both sections, each with its own
            // unfold method.
            if (auto self = weak.lock()) ((*self).*unfoldAction)(sender);
        },
        ui::ControlEventTouchUpInside);
    textView->addSubview(button);
    return textView;
}

void QZAppDetailVeyViewController::createTheViewOfNewAppDetailcontroller() {
    // The flag makes a later reply leave the built page alone; without a record the page stays
    // unbuilt.
    if (pageBuilt_ || !appInfoModel_) return;
    pageBuilt_ = true;
    const auto& record = *appInfoModel_;
    auto root = view();
    const ui::Size screen = ui::Screen::main().bounds().size;
    const double W = screen.width, H = screen.height;

    // Header.
    const bool notched = (W == 375 && H == 812) || (W == 414 && H == 896);
    auto icon = std::make_shared<ui::URLImageView>();
    // For the two screen sizes tested exactly above, the icon sits 24 points lower, at 103.
    icon->setFrame({(W - 60) / 2, notched ? 103.0 : 79.0, 60, 60});
    icon->setBackgroundColor(ui::Color::clear());
    icon->layer()->setCornerRadius(14);
    icon->setClipsToBounds(true);
    icon->setAccessibilityIdentifier("appIcon");
    QZScreenIconView::loadIconWithFid(*icon, record.iconFid.value_or(""));
    root->addSubview(icon);
    const ui::Rect i = icon->frame();
    // The name is 80 wider than the icon, centred under it and 8 below it.
    auto name = label({i.x() - 40, i.maxY() + 8, i.width() + 80, 20}, record.appName.value_or(""), 16, grey(51),
                      ui::TextAlignment::Center);
    root->addSubview(name);
    const ui::Rect n = name->frame();
    // The size, then the category: "5.00 M | " followed by the category name, which is empty when
    // missing.
    auto size = label({n.x(), n.maxY(), n.width(), n.height()},
                      sizeText(record.appSize) + " M | " + record.appCategoryName.value_or(""), 12, grey(51),
                      ui::TextAlignment::Center);
    root->addSubview(size);
    auto line = separator({0, size->frame().maxY() + 10, W, 1});
    root->addSubview(line);
    const double top = line->frame().maxY();
    // The scroll view fills the space from the header line down to 50 above the screen's bottom,
    // where the bar sits.
    bgScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, top, W, H - top - 50});
    bgScrollView_->setBackgroundColor(ui::Color::white());
    bgScrollView_->setAccessibilityIdentifier("BgScrollView");
    root->addSubview(bgScrollView_);

    // Introduction.
    intrTextView_ = addTextSection(*bgScrollView_, 10, "QZNewAppDetailViewController_app_introduction",
                                   record.appDesc.value_or(""), &QZAppDetailVeyViewController::showTheAllIntruduction,
                                   "introductionFold");
    intrTextView_->setAccessibilityIdentifier("intrTextView");

    // Latest changes.
    upDateView_ = std::make_shared<ui::View>(ui::Rect{0, intrTextView_->frame().maxY() + 10, W, 128});
    upDateView_->setBackgroundColor(ui::Color::white());
    bgScrollView_->addSubview(upDateView_);
    auto upLine = separator({15, 0, W - 15, 1});
    upDateView_->addSubview(upLine);
    upDatetextView_ = addTextSection(*upDateView_, upLine->frame().maxY() + 10,
                                     "QZNewAppDetailViewController_latest_dynamic_state", record.abstract.value_or(""),
                                     &QZAppDetailVeyViewController::showTheAllUpdateView, "newsFold");
    upDatetextView_->setAccessibilityIdentifier("upDatetextView");
    ui::Rect upFrame = upDateView_->frame();
    // The update section's height is its text's bottom, so its text decides where the delivery
    // section starts.
    upFrame.size.height = upDatetextView_->frame().maxY();
    upDateView_->setFrame(upFrame);

    // Delivery information.
    publishView_ = std::make_shared<ui::View>(ui::Rect{0, upDateView_->frame().maxY(), W, 128});
    publishView_->setBackgroundColor(ui::Color::white());
    bgScrollView_->addSubview(publishView_);
    auto pubLine = separator({15, 10, W - 15, 1});
    publishView_->addSubview(pubLine);
    auto header = label({15, pubLine->frame().maxY() + 10, 200, 20},
                        QZLocalizedString("QZNewAppDetailViewController_deliver_information"), 12, grey(51));
    publishView_->addSubview(header);
    const ui::Rect h = header->frame();
    // Four titled rows; a missing minimum version shows as "iOS 8.0".
    const std::pair<const char*, std::string> rows[] = {
        {"QZNewAppDetailViewController_app_version", versionShown(record.versionName)},
        {"QZNewAppDetailViewController_app_deliver_date", deliveryDate(record.modifiedTime)},
        {"QZNewAppDetailViewController_app_promulgator", record.publisher.value_or("")},
        {"QZNewAppDetailViewController_app_compatibility", "iOS " + record.minVersion.value_or("8.0")},
    };
    // Row k sits 20·k below the first one, which is 7 under the header; each value sits 20 right
    // of its 80-wide title.
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        auto title =
            label({h.x() + 5, h.maxY() + 7 + 20.0 * static_cast<double>(row), 80, 20}, QZLocalizedString(rows[row].first),
                  12, grey(187));
        publishView_->addSubview(title);
        const ui::Rect r = title->frame();
        publishView_->addSubview(label({r.maxX() + 20, r.y(), 180, r.height()}, rows[row].second, 14, grey(51)));
    }
    // The four rows take 80 points, so the line comes 10 under the last row.
    auto bottomLine = separator({15, h.maxY() + 7 + 80 + 10, W - 15, 1});
    publishView_->addSubview(bottomLine);
    ui::Rect pubFrame = publishView_->frame();
    // The section keeps 50 points under its line, and the scroll content ends at the section's
    // bottom.
    pubFrame.size.height = bottomLine->frame().maxY() + 50;
    publishView_->setFrame(pubFrame);
    bgScrollView_->setContentSize({W, publishView_->frame().maxY()});

    // The bottom bar and its button.
    auto bar = std::make_shared<ui::View>(bottomBarFrame());
    bar->layer()->setBorderColor(grey(229));
    bar->layer()->setBorderWidth(1);
    bar->setBackgroundColor(ui::Color::white());
    bar->setTag(kBottomBarTag);
    root->addSubview(bar);
    // The button is made on first use, which may already have happened when the install flow
    // started; here it is centred in the bar, 200 wide.
    auto button = operationButton();
    button->setFrame({(W - 200) / 2, 5, 200, 40});
    bar->addSubview(button);
    // The title shows the state known at build time; later ticks retitle it.
    setTheAppStateOnButton();
}

void QZAppDetailVeyViewController::showTheAllIntruduction(ui::Control& sender) {
    // Without a record the introduction unfolds to an empty text.
    unfold(intrTextView_, appInfoModel_ ? appInfoModel_->appDesc : std::nullopt, sender);
}

void QZAppDetailVeyViewController::showTheAllUpdateView(ui::Control& sender) {
    unfold(upDatetextView_, appInfoModel_ ? appInfoModel_->abstract : std::nullopt, sender);
}

void QZAppDetailVeyViewController::unfold(const std::shared_ptr<ui::TextView>& textView,
                                          const std::optional<std::string>& text, ui::Control& sender) {
    // Before the page is built these views are null and nothing changes.
    if (!textView || !upDateView_ || !publishView_) return;
    showText(*textView, text.value_or(""), false);
    // The sections below move down, the page grows.
    const double W = ui::Screen::main().bounds().size.width;
    // The sections are laid out again from the introduction down, since either text may have
    // grown.
    upDateView_->setFrame({0, intrTextView_->frame().maxY() + 10, W, upDatetextView_->frame().maxY()});
    ui::Rect pub = publishView_->frame();
    pub.origin.y = upDateView_->frame().maxY();
    publishView_->setFrame(pub);
    bgScrollView_->setContentSize({W, publishView_->frame().maxY()});
    // The clear button grows to the unfolded text and stops taking touches, so the text stays
    // open.
    sender.setFrame({0, 0, textView->frame().width(), textView->frame().height()});
    sender.setUserInteractionEnabled(false);
}

// Made once; its action holds the screen weakly.
std::shared_ptr<ui::Button> QZAppDetailVeyViewController::operationButton() {
    if (!operationButton_) {
        std::weak_ptr<QZAppDetailVeyViewController> weak = sharedAs<QZAppDetailVeyViewController>();
        operationButton_ = qzdetailbutton::make(20, [weak](ui::Control& button) {
            if (auto self = weak.lock()) self->clickButtonToOperationMethond(button);
        });
    }
    return operationButton_;
}

void QZAppDetailVeyViewController::setTheAppStateOnButton() {
    (void)qzdetailbutton::showState(*operationButton(), appState_);
}

// ---- the notice of a removed application

void QZAppDetailVeyViewController::greateTheViewWhenTheAppIsDelete() {
    // Shown once: a later removed reply adds nothing.
    if (removedNotice_) return;
    const ui::Size screen = ui::Screen::main().bounds().size;
    const auto measure = QZImageTool::imageFormBundleImageName("连接失败_06");
    // The image takes half the size of the measured bundle image, or zero when that one is
    // missing, and sits a quarter of the way down below a 64-point top.
    const ui::Size size = measure ? ui::Size{measure->size().width / 2, measure->size().height / 2} : ui::Size{};
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("空白页_06"));
    image->setFrame({(screen.width - size.width) / 2, (screen.height - 64) / 4, size.width, size.height});
    image->setUserInteractionEnabled(false);
    image->setBackgroundColor(ui::Color::clear());
    image->setAccessibilityIdentifier("removedImage");
    view()->addSubview(image);
    view()->addSubview(label({0, image->frame().maxY() + 25, screen.width, 25},
                             QZLocalizedString("QZNewAppDetailViewController_app_isnot_exit"), 16, grey(102),
                             ui::TextAlignment::Center));
    removedNotice_ = image;
}

// ---- the install-state ticks

QZAppDetailInstallState QZAppDetailVeyViewController::installState() {
    // A new decision helper for the alternative variant on each call, given the record, appState_
    // and markInstall_.
    return QZAppDetailInstallState(QZAppDetailStateVariant::kVey, appInfoModel_, appState_, markInstall_);
}

void QZAppDetailVeyViewController::refreshTimerMethond() {
    // Skipped while the install flow works, so the loading state it set stays on the button.
    if (isOffTimer_) return;
    const sys::Workspace::LookScope look;  // one look at the device per tick
    if (appInfoModel_) {
        // When the followed installs ask for it, detection runs again before the state is decided.
        if (acceptedInstalls_.look()) QZAcceptedInstalls::refreshDetection();
        const float version = QZDatabaseOperation::systemVersionFloat();
        // The bands are 11.x, 12 and later, and below 11; for 11.4 the path for 11 runs.
        if (version >= 11 && version < 12) refreshTimerMethondForiOS11();
        else if (version >= 12) timeRefreshFunctionForiOS12();
        else installState().decideBelow11();
        // After the band decision, what the followed installs show is applied to appState_ and
        // markInstall_.
        acceptedInstalls_.showIn(appState_, markInstall_);
    }
    // The button is retitled even when there is no record.
    setTheAppStateOnButton();
}

void QZAppDetailVeyViewController::refreshTimerMethondForiOS11() {
    // This path retitles the button itself, so on system 11 each tick retitles it twice.
    if (appInfoModel_) installState().decideOn11();
    setTheAppStateOnButton();
}

void QZAppDetailVeyViewController::timeRefreshFunctionForiOS12() {
    // Unlike the path for 11, this one leaves the retitling to the caller.
    if (appInfoModel_) installState().decideOn12();
}

void QZAppDetailVeyViewController::appBecomeActiveAppDetail() {
    // Passes the app's activity on to the timer, which decides when ticks run.
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZAppDetailVeyViewController::appEnterBackgroundAppDetail() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}

bool QZAppDetailVeyViewController::judgeTheModel(const QZModelAppCommonInfo& record, const Records& list) {
    // Hands the check of the record against the list to the shared data manager.
    return QZDataManager::judgeTheModel(record, list);
}

bool QZAppDetailVeyViewController::judgeTheModelInstalled(const QZModelAppCommonInfo& record,
                                                          const Value::Array& installed) {
    // True when some entry's "bundleID" text equals the record's package name. Entries without a
    // text id, a record without a package and an empty array never match.
    for (const auto& entry : installed)
        if (const auto* id = entry["bundleID"].asString(); id && record.pkgName && *id == *record.pkgName) return true;
    return false;
}
