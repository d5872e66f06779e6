/*
 * Builds the header row of the application detail: a rounded icon, a bold name, a version-and-size
 * line and a row of bordered tag labels, each sized by device idiom. create makes the four views
 * through their lazy accessors, adds them to the content view and then pins them, keeping the tag
 * view's width constraint so later tag changes can resize it. setAppModel stores a record and
 * pushes its icon, name, info text and tag texts through the setters. addTags rebuilds the tag
 * labels from scratch each time, so a reused row given a new record shows only that record's tags.
 */
#include "controllers/applist/controllers/QZAppDetailHeaderCell.h"

#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "controllers/applist/controllers/QZAppDetailSizes.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/home/QZScreenIconView.h"

using qzdetailsizes::byIdiom;

namespace {

// Shared by the name and the info line.
const ui::Color kTextColor = ui::Color::white(0.2);

// Colours of the tags in order; a fifth tag and later ones are black.
ui::Color tagColor(std::size_t index) {
    // Index 0 is green, 1 blue; tagTexts yields at most two tags, so the header itself uses only
    // the first two colours.
    static const ui::Color kPalette[] = {ui::Color::rgb(126, 211, 33), ui::Color::rgb(77, 123, 254),
                                         ui::Color::rgb(245, 166, 35), ui::Color::rgb(189, 16, 224)};
    return index < std::size(kPalette) ? kPalette[index] : ui::Color::black();
}

}  // namespace

std::shared_ptr<QZAppDetailHeaderCell> QZAppDetailHeaderCell::cellWithTableView(ui::TableView& table) {
    // A dequeued row that is not of this class is dropped, and a new one is made.
    if (auto reused = std::dynamic_pointer_cast<QZAppDetailHeaderCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    return create();
}

std::shared_ptr<QZAppDetailHeaderCell> QZAppDetailHeaderCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZAppDetailHeaderCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The accessors create the views here; the constraint method below reads the members directly,
    // so it must run after these calls.
    auto content = cell->contentView();
    content->addSubview(cell->icon());
    content->addSubview(cell->nameLB());
    content->addSubview(cell->infoLB());
    content->addSubview(cell->tagView());
    cell->qz_appDetailHeaderCellConstraints();
    return cell;
}

std::shared_ptr<ui::URLImageView> QZAppDetailHeaderCell::icon() {
    if (!icon_) {
        icon_ = std::make_shared<ui::URLImageView>();
        icon_->layer()->setCornerRadius(16);
        icon_->setClipsToBounds(true);
    }
    return icon_;
}

std::shared_ptr<ui::Label> QZAppDetailHeaderCell::nameLB() {
    if (!nameLB_) {
        nameLB_ = std::make_shared<ui::Label>();
        nameLB_->setFont(ui::Font::boldSystemFont(byIdiom(16, 18)));
        nameLB_->setTextColor(kTextColor);
    }
    return nameLB_;
}

std::shared_ptr<ui::Label> QZAppDetailHeaderCell::infoLB() {
    if (!infoLB_) {
        infoLB_ = std::make_shared<ui::Label>();
        infoLB_->setFont(ui::Font::systemFont(byIdiom(14, 16)));
        infoLB_->setTextColor(kTextColor);
    }
    return infoLB_;
}

std::shared_ptr<ui::View> QZAppDetailHeaderCell::tagView() {
    if (!tagView_) tagView_ = std::make_shared<ui::View>();
    return tagView_;
}

void QZAppDetailHeaderCell::qz_appDetailHeaderCellConstraints() {
    auto content = contentView();
    // Margin 10 on a phone, 15 on a pad. The name, info and tag views are chained from the top
    // margin to the bottom margin, which gives the row its automatic height; the icon is only
    // centred vertically.
    const double m = byIdiom(10, 15);
    icon_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.left().equalTo(content).offset(m);
        make.width().height().equalTo(byIdiom(70, 80));
    });
    nameLB_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content).offset(m);
        make.left().equalTo(icon_->rightAnchor()).offset(m);
        make.right().equalTo(content).offset(-m);
    });
    infoLB_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(nameLB_);
        make.top().equalTo(nameLB_->bottomAnchor()).offset(m / 2);
    });
    tagView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(infoLB_);
        make.top().equalTo(infoLB_->bottomAnchor()).offset(m / 2);
        make.bottom().equalTo(content).offset(-m);
        make.height().equalTo(byIdiom(20, 24));
        // Starts at 0 and is kept so addTags can widen the tag view to fit its labels.
        tagWidth_ = make.width().equalTo(0).constraint();
    });
}

void QZAppDetailHeaderCell::setAppModel(std::shared_ptr<QZModelAppCommonInfo> record) {
    appModel_ = std::move(record);
    // A null record is stored but leaves the shown views as they were.
    if (!appModel_) return;
    setIconImage(appModel_->iconFid.value_or(""));
    setAppName(appModel_->appName.value_or(""));
    setAppInfo(appModel_->versionName.value_or(""), appModel_->appSize.value_or(0));
    addTags(tagTexts(*appModel_));
}

std::vector<std::string> QZAppDetailHeaderCell::tagTexts(const QZModelAppCommonInfo& record) {
    std::vector<std::string> tags;
    if (record.appGuard.value_or(0) == 1) tags.push_back(QZLocalizedString("QZNewAppDetailViewController_app_safety_App"));
    // The property arrives as text; reading "1" as an integer gives the recommended tag.
    if (foundation::Value(record.appProperty.value_or("")).intValue() == 1)
        tags.push_back(QZLocalizedString("QZNewAppDetailViewController_app_Recommend_App"));
    return tags;
}

void QZAppDetailHeaderCell::setIconImage(const std::string& iconFid) { QZScreenIconView::loadIconWithFid(*icon(), iconFid); }

void QZAppDetailHeaderCell::setAppName(const std::string& name) { nameLB()->setText(name); }

std::string QZAppDetailHeaderCell::appInfoText(const std::string& versionName, std::int64_t appSize) {
    // With the version part "2.1" and the size text "3.50M" this gives "V2.1     3.50MB"; the
    // appended "B" turns the size unit into KB or MB.
    return "V" + QZAppCenterTableViewCell::versionPart(versionName) + "     " +
           QZAppCenterTableViewCell::sizeText(appSize) + "B";
}

void QZAppDetailHeaderCell::setAppInfo(const std::string& versionName, std::int64_t appSize) {
    infoLB()->setText(appInfoText(versionName, appSize));
}

std::shared_ptr<ui::Label> QZAppDetailHeaderCell::tagLabelWithColor(ui::Color color) const {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(byIdiom(10, 12)));
    label->setTextColor(color);
    label->layer()->setBorderColor(color);
    label->layer()->setBorderWidth(1);
    // Half the tag view's height (20 or 24), so each label has round ends once it fills that
    // height.
    label->layer()->setCornerRadius(byIdiom(10, 12));
    label->setClipsToBounds(true);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

void QZAppDetailHeaderCell::addTags(const std::vector<std::string>& tags) {
    auto holder = tagView();
    // Old labels are removed first, so a reused row does not keep an earlier record's tags.
    const auto subviews = holder->subviews();  // a copy: removing changes the list
    for (const auto& sub : subviews) sub->removeFromSuperview();
    if (tags.empty()) return;
    std::vector<std::shared_ptr<ui::View>> labels;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto label = tagLabelWithColor(tagColor(i));
        label->setText(tags[i]);
        holder->addSubview(label);
        labels.push_back(label);
    }
    const double w = byIdiom(50, 55);
    const auto n = static_cast<double>(tags.size());
    // On a phone with two tags: (50 + 5) * 2 - 5 = 105 points, room for each label plus one
    // 5-point gap between them. The constraint exists only on rows made by create.
    if (tagWidth_) tagWidth_->setConstant((w + 5) * n - 5);
    if (labels.size() == 1) {
        // A single label fills the whole tag view.
        labels.front()->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(holder); });
        return;
    }
    for (const auto& label : labels)
        label->makeConstraints([&](ui::ConstraintMaker& make) { make.top().bottom().equalTo(holder); });
    // The 5 passed here is the same gap the width formula leaves between labels.
    ui::distributeViewsAlongAxis(labels, ui::LayoutAxis::Horizontal, 5, 0, 0);
}
