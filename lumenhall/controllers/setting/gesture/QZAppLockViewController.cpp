/*
 * Drives the app lock time table. viewDidLoad reads the stored choice into previousRow_ and fills
 * dataArray_ with the six minute values; the table's data source and delegate methods then draw
 * one tick on previousRow_. A tap on another row moves the tick, writes the row index to local
 * persistence and reports it to the weakly held delegate. It does both only when the delegate
 * implements QZAppLockViewControllerDelegate. QZAppLockCell, defined here, builds its title, tick
 * image and separator once in create.
 */
#include "controllers/setting/gesture/QZAppLockViewController.h"

#include <cerrno>
#include <cstdlib>

#include "controllers/base/QZScreenSteps.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZFont.h"
#include "view/QZImageTool.h"

namespace {

// This one grey is shared by the view, the table and the footer, so they read as one surface.
const ui::Color kBackground = ui::Color::rgb(245, 245, 245);

std::shared_ptr<ui::Image> tickImage() { return QZImageTool::imageFormBundleImageName("ic_selected"); }

}  // namespace

// ---- QZAppLockCell

std::shared_ptr<QZAppLockCell> QZAppLockCell::create(std::string reuseIdentifier) {
    // Cells are built only through create, which lays out the subviews right after construction.
    auto cell = std::make_shared<QZAppLockCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void QZAppLockCell::build() {
    auto content = contentView();
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setAccessibilityIdentifier("titleLabel");
    titleLabel_->setFont(ui::Font::systemFont(QZFont::fontSizeCommon()));
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    titleLabel_->setTextColor(ui::Color::black());
    content->addSubview(titleLabel_);
    titleLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(content).offset(16);
        make.centerY().equalTo(content);
        make.height().equalTo(20);
    });

    checkImgView_ = std::make_shared<ui::ImageView>();
    checkImgView_->setAccessibilityIdentifier("checkImgView");
    content->addSubview(checkImgView_);
    checkImgView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing().equalTo(content).offset(-16);
        make.centerY().equalTo(content);
        make.width().height().equalTo(20);
    });

    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(ui::Color::rgb(229, 229, 229));
    content->addSubview(line_);
    auto title = titleLabel_;
    // The separator starts at the title's leading edge, 16 points in, and runs to the trailing
    // edge.
    line_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom().trailing().equalTo(content);
        make.leading().equalTo(title->leadingAnchor());
        make.height().equalTo(0.5);
    });

    setTintColor(ui::Color::rgb(59, 157, 220));
    setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    textLabel()->setFont(ui::Font::systemFont(16));
    setAccessoryType(ui::TableViewCellAccessoryType::None);
}

// ---- QZAppLockViewController

void QZAppLockViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    // The class is registered under its name with "QZViewController" as its parent, and "delegate"
    // is bound to the setter and getter below.
    registry.registerClass<QZAppLockViewController>("QZAppLockViewController", "QZViewController");
    registry.property("QZAppLockViewController", "delegate", &QZAppLockViewController::setDelegate,
                      &QZAppLockViewController::delegate);
}

std::optional<long> QZAppLockViewController::rowOfStoredRow(const std::optional<std::string>& stored) {
    // Only a single character from '0' to '5' counts: "3" gives row 3, while "12", "6" and "" give
    // none.
    if (!stored || stored->size() != 1 || (*stored)[0] < '0' || (*stored)[0] > '5') return std::nullopt;
    return (*stored)[0] - '0';
}

std::optional<long> QZAppLockViewController::rowOfSeconds(const std::optional<std::string>& seconds) {
    if (!seconds || seconds->empty()) return std::nullopt;
    // errno is cleared first so that a leftover ERANGE from an earlier call cannot reject a valid
    // number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(seconds->c_str(), &end, 10);
    // No digits at the start, or a value out of range, gives no row. Text after the digits is
    // ignored, so "300abc" still gives row 2.
    if (end == seconds->c_str() || errno == ERANGE) return std::nullopt;
    for (std::size_t row = 0; row < kRowSeconds.size(); ++row)
        if (kRowSeconds[row] == value) return static_cast<long>(row);
    return std::nullopt;
}

void QZAppLockViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    setTitleLookup(QZLocalizedLookup("QZMainSettingsViewController_applock_time"));
    // mainTableView() creates the table on its first call, which must happen before
    // qz_addConstraints pins mainTableView_.
    view()->addSubview(mainTableView());
    qz_addConstraints();

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A stored row takes precedence. If one is stored but is not valid, no row is ticked and the
    // stored seconds are not consulted.
    if (auto stored = store.appLockTime()) {
        previousRow_ = rowOfStoredRow(stored).value_or(-1);
        if (previousRow_ < 0) QZLOG("app lock time: the stored row is not one of the list's rows");
    } else {
        previousRow_ = rowOfSeconds(store.rynAndSandBoxAppLockTime()).value_or(-1);
    }
    // These minute values line up with kRowSeconds divided by 60, from 60 / 60 = 1 to 1800 / 60 =
    // 30.
    dataArray_ = {"1", "3", "5", "10", "15", "30"};
}

std::shared_ptr<ui::TableView> QZAppLockViewController::mainTableView() {
    // The table is created once and then reused; the controller serves as both its delegate and
    // its data source.
    if (!mainTableView_) {
        mainTableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        mainTableView_->setAccessibilityIdentifier("mainTableView");
        mainTableView_->setBackgroundColor(kBackground);
        auto self = sharedAs<QZAppLockViewController>();
        mainTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        mainTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        mainTableView_->setRowHeight(44);
        mainTableView_->setSectionHeaderHeight(10);
        mainTableView_->setSectionFooterHeight(100);
        mainTableView_->setEstimatedRowHeight(0);
        mainTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
    return mainTableView_;
}

void QZAppLockViewController::qz_addConstraints() {
    qzscreen::pinToSafeArea(mainTableView_, view());
}

long QZAppLockViewController::numberOfRowsInSection(ui::TableView&, long) {
    // The section number is ignored, so any section asked reports all six rows.
    return static_cast<long>(dataArray_.size());
}

std::shared_ptr<ui::TableViewCell> QZAppLockViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
    // A dequeued cell of another type fails the cast, and a new QZAppLockCell is made instead.
    auto cell = std::dynamic_pointer_cast<QZAppLockCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QZAppLockCell::create(kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    std::string unit = QZLocalizedString("QZAppLockViewController_minutes");
    // Only the exact text " minutes" on row 0, the "1" row, is changed to the singular; other
    // localized units are left unchanged.
    if (unit == " minutes" && indexPath.row == 0) unit = " minute";
    // A row beyond dataArray_ shows the unit alone.
    cell->titleLabel()->setText((row < dataArray_.size() ? dataArray_[row] : std::string()) + unit);
    // The image is set or cleared on every call, so a reused cell never keeps a stale tick.
    cell->checkImgView()->setImage(indexPath.row == previousRow_ ? tickImage() : nullptr);
    return cell;
}

std::shared_ptr<ui::View> QZAppLockViewController::viewForHeaderInSection(ui::TableView&, long) {
    // A new empty header view is returned each time.
    return std::make_shared<ui::View>();
}

std::shared_ptr<ui::View> QZAppLockViewController::viewForFooterInSection(ui::TableView&, long) {
    // The footer is built once and the same view is returned on later calls.
    if (footer_) return footer_;
    footer_ = std::make_shared<ui::View>();
    footer_->setAccessibilityIdentifier(kFooterIdentifier);
    footer_->setBackgroundColor(kBackground);
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityIdentifier("tipsLabel");
    label->setTextColor(ui::Color::lightGray());
    label->setFont(ui::Font::systemFont(QZFont::fontFour()));
    label->setNumberOfLines(0);
    // Tall screens get their own tips text key.
    label->setText(QZLocalizedString(qzgesture::isTallScreen() ? "QZAppLockViewController_tips_iphoneX"
                                                               : "QZAppLockViewController_tips"));
    footer_->addSubview(label);
    auto content = footer_;
    label->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content).offset(10);
        make.left().equalTo(content).offset(15);
        make.right().equalTo(content).offset(-15);
    });
    return footer_;
}

void QZAppLockViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Tapping the already ticked row only deselects it; nothing is stored or reported.
    if (indexPath.row == previousRow_) {
        table.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    if (previousRow_ >= 0) {
        // The old row's tick is cleared through the table's cell for it in section 0, when the
        // table returns one; cells made later draw from previousRow_.
        if (auto old = std::dynamic_pointer_cast<QZAppLockCell>(table.cellForRowAtIndexPath({0, previousRow_})))
            old->checkImgView()->setImage(nullptr);
    }
    if (auto chosen = std::dynamic_pointer_cast<QZAppLockCell>(table.cellForRowAtIndexPath(indexPath)))
        chosen->checkImgView()->setImage(tickImage());
    // previousRow_ changes before the delegate check, so the tick moves even when nothing is
    // stored.
    previousRow_ = indexPath.row;
    if (auto delegate = std::dynamic_pointer_cast<QZAppLockViewControllerDelegate>(delegate_.lock())) {
        // The row index is stored as text, for example row 3 as "3", which rowOfStoredRow reads
        // back as row 3.
        QZLocalPersistenceUtil::sharedInstance().setAppLockTime(std::to_string(indexPath.row));
        delegate->didChangeAppLockTime(indexPath.row);
    }
    table.deselectRowAtIndexPath(indexPath, true);
}
