/*
 * Builds the security-level card of the alternative side panel. Three settings are read once from
 * local storage: whether the saved password is complex, whether the gesture lock is on, and
 * whether biometric checking is set. Each setting lights its column's icon, and the number
 * switched on picks the level. That level sets the bar's fill, its gradient colours and its
 * caption. Nothing updates the view after it is built.
 */
#include "view/home/leftSlideVey/QZPersionalVerifyWayView.h"

#include <string>

#include "platform/foundation/Regex.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

namespace {
struct Level {
    const char* key;
    ui::Color from, to;
};

// Zero or one protection gives the weak level, two the general level, three the safe level; for
// example, on = 3 reads levels[2].
const Level& levelFor(int on) {
    static const Level levels[] = {
        {"QZMainMessView_the_level_of_lumenhlal_weak", ui::Color::rgb(255, 104, 87, 0.1), ui::Color::rgb(255, 104, 87)},
        {"QZMainMessView_the_level_of_lumenhlal_general", ui::Color::rgb(83, 160, 253, 0.1),
         ui::Color::rgb(83, 160, 253)},
        {"QZMainMessView_the_level_of_lumenhlal_safe", ui::Color::rgb(68, 191, 151, 0.1), ui::Color::rgb(103, 255, 130)},
    };
    return levels[on <= 1 ? 0 : on - 1];
}

struct Column {
    const char* icon;
    const char* nameKey;
};

constexpr Column kPassword{"ic_complex_l", "QZMainMessView_the_level_of_lumenhlal_complex_password"};
constexpr Column kGesture{"ic_gesture_l", "QZMainMessView_the_level_of_lumenhlal_picture_approve"};
constexpr Column kTouchID{"ic_fingerprint_l", "QZMainMessView_the_level_of_lumenhlal_finger_approve"};
constexpr Column kFaceID{"ic_faceid_l", "QZMainMessView_the_level_of_lumenhlal_finger_approve_iphoneX"};

// A screen of exactly 375 x 812 or 414 x 896 points shows the Face ID column.
bool isFaceIDScreen() {
    const auto size = ui::Screen::main().bounds().size;
    // Any other screen size, including the same points rotated, shows the Touch ID column.
    return (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
}

// UTF-16 code units of UTF-8 text (characters beyond the basic plane take two).
std::size_t utf16Length(std::string_view text) {
    // A byte counts unless it is a UTF-8 continuation byte, and a four-byte lead byte counts
    // twice. So "é" (two bytes) gives 1 and a four-byte character gives 2, matching the string's
    // UTF-16 length.
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if ((c & 0xF8) == 0xF0) ++units;
    }
    return units;
}
}  // namespace

QZPersionalVerifyWayView::QZPersionalVerifyWayView(const ui::Rect& frame) : QZRYNBaseView(frame) {}

std::shared_ptr<QZPersionalVerifyWayView> QZPersionalVerifyWayView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<QZPersionalVerifyWayView>(frame);
    view->createTheInterfaceOfVerifyView();
    return view;
}

std::int32_t QZPersionalVerifyWayView::checkIsHaveNumAndLetter(std::string_view password) {
    static const foundation::Regex digit("[0-9]", foundation::Regex::kCaseInsensitive);
    static const foundation::Regex letter("[A-Za-z]", foundation::Regex::kCaseInsensitive);
    const std::size_t length = utf16Length(password);
    // Counts matches of single digits and single ASCII letters and compares them with the length.
    // "123" and "" give 1, "abc123" gives 2 (digits plus letters fill it), and "abc12!" gives 3.
    const std::size_t d = digit.count(password), a = letter.count(password);
    if ((d == 0 && a == 0) || d == length || a == length) return 1;
    if (d > 0 && a > 0 && d + a != length) return 3;
    return 2;
}

std::shared_ptr<ui::ImageView> QZPersionalVerifyWayView::iconAt(int i) const {
    if (i < 0 || i > 2 || !columns_[i] || columns_[i]->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::ImageView>(columns_[i]->subviews().front());
}

std::shared_ptr<ui::Label> QZPersionalVerifyWayView::nameAt(int i) const {
    if (i < 0 || i > 2 || !columns_[i] || columns_[i]->subviews().size() < 2) return nullptr;
    return std::dynamic_pointer_cast<ui::Label>(columns_[i]->subviews()[1]);
}

void QZPersionalVerifyWayView::createTheInterfaceOfVerifyView() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The password is only rated here: it is neither kept nor logged.
    const bool complex = checkIsHaveNumAndLetter(store.clientPassword().value_or("")) == 3;
    // Compared with true, so only an explicit true lights the column.
    const bool gesture = store.gestureLockOpen() == true;
    const bool biometric = store.isSetFingerVerification() == true;
    const Column columns[] = {kPassword, kGesture, isFaceIDScreen() ? kFaceID : kTouchID};
    const bool on[] = {complex, gesture, biometric};
    // The count drives both the level and the bar's fill below.
    protectionsOn_ = int(complex) + int(gesture) + int(biometric);

    const double w = bounds().width();
    const double nameSize = ui::Screen::main().bounds().width() <= 320 ? 11 : 12;
    for (int i = 0; i < 3; ++i) {
        // Columns start at x = 50 and step by 87.5 points, so they sit at 50, 137.5 and 225
        // whatever the card's width.
        auto column = std::make_shared<ui::View>(ui::Rect{50 + 87.5 * i, 5, 72.5, 47.5});
        column->setBackgroundColor(ui::Color::clear());
        addSubview(column);
        // A lit column uses the icon name with "_c" appended, for example "ic_gesture_l_c".
        const std::string icon = std::string(columns[i].icon) + (on[i] ? "_c" : "");
        auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName(icon));
        image->setFrame({13.5, 0, 45, 45});
        image->setBackgroundColor(ui::Color::clear());
        column->addSubview(image);
        auto name = qzslide::label(nameSize, ui::Color::white());
        // The name runs 10 points past the 72.5-point column on both sides and wraps to two lines,
        // so longer localized names fit under the icon.
        name->setFrame({-10, 45, 92.5, 35});
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setNumberOfLines(2);
        name->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
        name->setText(QZLocalizedString(columns[i].nameKey));
        column->addSubview(name);
        // iconAt and nameAt rely on this order of subviews: the image first, then the name.
        columns_[i] = column;
    }

    // The bar is inset 35 points on each side. A 300-wide card gives a 230-wide bar, and std::max
    // stops narrow cards at 0.
    const ui::Rect bar{35, 85, std::max(0.0, w - 70), 21.5};
    auto track = std::make_shared<ui::View>(bar);
    track->setBackgroundColor(ui::Color::white(1, 0.1));
    track->layer()->setCornerRadius(bar.height() / 2);
    track->setClipsToBounds(true);
    addSubview(track);

    const Level& level = levelFor(protectionsOn_);
    // Zero protections still fill one third. With two on, the 230-wide bar fills 153.3 points.
    const int thirds = protectionsOn_ <= 1 ? 1 : protectionsOn_;
    fillView_ = std::make_shared<ui::View>(ui::Rect{bar.x(), bar.y(), thirds * bar.width() / 3, bar.height()});
    fillView_->layer()->setCornerRadius(bar.height() / 2);
    fillView_->setClipsToBounds(true);
    gradient_ = std::make_shared<ui::GradientLayer>();
    // The gradient takes the fill's bounds once, at build time, because the fill's width is fixed
    // here.
    gradient_->setFrame(fillView_->bounds());
    gradient_->setColors({level.from, level.to});
    gradient_->setLocations({0.0001, 1});
    gradient_->setStartPoint({0, 0});
    gradient_->setEndPoint({1, 0});
    fillView_->layer()->addSublayer(gradient_);
    addSubview(fillView_);

    // The caption's font is 8 points smaller than the bar's height, which gives 13.5, and it is
    // drawn centred over both the track and the fill.
    levelLabel_ = qzslide::label(bar.height() - 8, ui::Color::white());
    levelLabel_->setFrame(bar);
    levelLabel_->setTextAlignment(ui::TextAlignment::Center);
    levelLabel_->setText(QZLocalizedString(level.key));
    addSubview(levelLabel_);
}
