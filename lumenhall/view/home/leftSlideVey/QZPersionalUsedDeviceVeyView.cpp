/*
 * Builds the used-device list of the alternative side panel. There is one row per record, made of
 * an icon, the "device" text and the "time" text, stacked 25 points apart. rowCountFor decides how
 * many rows either builder makes. The constraint builder tags each part by row so the panel can
 * find folded rows later. The frame builder sizes rows from the main screen and leaves them
 * untagged. Both builders only add views, so each should be called once per view.
 */
#include "view/home/leftSlideVey/QZPersionalUsedDeviceVeyView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

namespace {
// A row's white text of `key` in the entry, at the row's size and opacity.
std::shared_ptr<ui::Label> rowLabel(const foundation::Value& entry, const char* key, double size, double alpha) {
    auto label = qzslide::label(size, ui::Color::white());
    label->setText(qzslide::text(entry, key));
    label->setAlpha(alpha);
    return label;
}

// Past the end, or with no list at all, this gives an empty Value, so placeholder rows still get
// labels.
foundation::Value entryAt(const std::optional<foundation::Value::Array>& list, std::size_t i) {
    return list && i < list->size() ? (*list)[i] : foundation::Value();
}
}  // namespace

QZPersionalUsedDeviceVeyView::QZPersionalUsedDeviceVeyView(const ui::Rect& frame) : QZRYNBaseView(frame) {}

std::shared_ptr<QZPersionalUsedDeviceVeyView> QZPersionalUsedDeviceVeyView::initWithFrame(const ui::Rect& frame) {
    return std::make_shared<QZPersionalUsedDeviceVeyView>(frame);
}

// Without a list there are three rows. Two records or fewer get one row each. Longer lists are cut
// to two rows unless isShowAllMess_ is set: five records give 2 rows, or 5 with show-all.
std::size_t QZPersionalUsedDeviceVeyView::rowCountFor(const std::optional<foundation::Value::Array>& list) const {
    if (!list) return 3;
    const std::size_t n = list->size();
    return n <= 2 || isShowAllMess_ ? n : 2;
}

void QZPersionalUsedDeviceVeyView::createTheInterfaceOfUsedDeviceViewConstraintWith(
    const std::optional<foundation::Value::Array>& list) {
    auto self = sharedAs<ui::View>();
    const std::size_t rows = rowCountFor(list);
    for (std::size_t i = 0; i < rows; ++i) {
        const auto entry = entryAt(list, i);
        const long tag = static_cast<long>(i);
        // Rows 2 and up are built hidden. This can only happen with show-all on, because otherwise
        // rowCountFor stops at two.
        const bool first = i == 0, folded = i >= 2;
        // The first row is 14 points at full opacity; every later row is 12 points at half
        // opacity, and its icon is dimmed the same way.
        const double size = first ? 14 : 12, alpha = first ? 1 : 0.5;

        auto icon = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("deviceicon"));
        icon->setTag(3000 + tag);
        icon->setAlpha(alpha);
        addSubview(icon);
        icon->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().equalTo(self).offset(21.5);
            // Row tops step by 25 points from 16.5, so row 2's icon sits at 66.5.
            make.top().equalTo(self).offset(16.5 + 25 * static_cast<double>(i));
            make.width().equalTo(12.5);
            make.height().equalTo(16.5);
        });
        auto name = rowLabel(entry, "device", size, alpha);
        name->setTag(2000 + tag);
        addSubview(name);
        name->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().equalTo(icon->anchor(ui::LayoutAttribute::Trailing)).offset(4);
            // Raised half a point so the 17.5-high text lines up with the 16.5-high icon.
            make.top().equalTo(icon).offset(-0.5);
            make.width().equalTo(150);
            make.height().equalTo(17.5);
        });
        auto time = rowLabel(entry, "time", size, alpha);
        time->setTag(1000 + tag);
        addSubview(time);
        // The time text has no width constraint, so it takes the width of its content to the right
        // of the 150-point name.
        time->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().equalTo(name->anchor(ui::LayoutAttribute::Trailing)).offset(4);
            make.top().equalTo(name);
            make.height().equalTo(16.5);
        });
        icon->setHidden(folded);
        name->setHidden(folded);
        time->setHidden(folded);
    }
}

void QZPersionalUsedDeviceVeyView::createTheInterfaceOfUsedDeviceViewWith(
    const std::optional<foundation::Value::Array>& list) {
    const std::size_t rows = rowCountFor(list);
    const ui::Rect screen = ui::Screen::main().bounds();
    // A 568-point-high screen gets text one point larger, for example 12.5 instead of 11.5 on the
    // first row.
    const double bump = screen.height() == 568 ? 1 : 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto entry = entryAt(list, i);
        const bool first = i == 0;
        const double size = (first ? 11.5 : 10.5) + bump, alpha = first ? 1 : 0.5;
        const ui::Rect iconFrame{21.5, 16.5 + 25 * static_cast<double>(i), 12.5, 16.5};
        auto icon = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("deviceicon"));
        icon->setFrame(iconFrame);
        icon->setAlpha(alpha);
        addSubview(icon);
        const ui::Rect nameFrame{iconFrame.maxX() + 4, iconFrame.y() - 0.5, 150, 17.5};
        auto name = rowLabel(entry, "device", size, alpha);
        name->setFrame(nameFrame);
        addSubview(name);
        auto time = rowLabel(entry, "time", size, alpha);
        // The time fills the screen width up to 19 points from the right edge. The name ends at
        // 21.5 + 12.5 + 4 + 150 = 188, so on a 375-wide screen the time starts at 192 and is 168
        // wide.
        time->setFrame({nameFrame.maxX() + 4, nameFrame.y(), screen.width() - 19 - nameFrame.maxX(), 17.5});
        addSubview(time);
    }
}
