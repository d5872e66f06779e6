/*
 * Builds and fills one table row of an application detail: a bold one-line title above a content
 * label whose area takes one of three forms. create adds both lazily made labels to the content
 * view and pins them with 15-point margins, so the row's height follows whatever the content label
 * holds. setContent fills the label with attributed text, folding it through foldedText and
 * setLineSpace, while setTips and setAppModel add subviews inside the label and lay out line
 * labels made by tipLabel. Each fill clears the label first, except that setAppModel clears only
 * once it has rows to show. showAllContent_ takes effect only if set before setContent or setTips,
 * the only places it is read.
 */
#include "controllers/applist/controllers/QZAppDetailInfoCell.h"

#include <algorithm>

#include "controllers/applist/controllers/QZAppDetailSizes.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Utf16.h"
#include "utility/string/NSStringChangeString.h"

using qzdetailsizes::byIdiom;

namespace {

const ui::Color kTitleColor = ui::Color::white(0.2);
const ui::Color kContentColor = ui::Color::white(0.4);
const ui::Color kMoreColor = ui::Color::rgb(78, 161, 255);
constexpr double kLineSpacing = 4;
constexpr std::size_t kFoldedLines = 3, kFoldedTips = 4;
// kCutOfLastLine is how many UTF-16 units the third folded line loses to make room for the ending;
// kMoreLength counts the five characters of kFoldedEnd that get the blue colour.
constexpr std::size_t kCutOfLastLine = 10, kMoreLength = 5;

}  // namespace

std::shared_ptr<QZAppDetailInfoCell> QZAppDetailInfoCell::cellWithTableView(ui::TableView& table) {
    // A dequeued cell of another type fails the cast, and a new row is built instead.
    if (auto reused = std::dynamic_pointer_cast<QZAppDetailInfoCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    return create();
}

std::shared_ptr<QZAppDetailInfoCell> QZAppDetailInfoCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZAppDetailInfoCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(cell->titleLabel());
    cell->contentView()->addSubview(cell->contentLabel());
    // The constraints run after both addSubview calls because they relate the labels to the
    // content view and to each other. They read titleLabel_ and contentLabel_ directly, so the
    // getters above must have created them first.
    cell->qz_appDetailInfoCellConstraints();
    return cell;
}

std::shared_ptr<ui::Label> QZAppDetailInfoCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setFont(ui::Font::boldSystemFont(byIdiom(14, 18)));
        titleLabel_->setTextColor(kTitleColor);
    }
    return titleLabel_;
}

std::shared_ptr<ui::Label> QZAppDetailInfoCell::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = std::make_shared<ui::Label>();
        // Zero lines lets the label grow to its whole text; folding is done on the text itself,
        // not by a line limit.
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setFont(ui::Font::systemFont(byIdiom(14, 16)));
        contentLabel_->setTextColor(kContentColor);
    }
    return contentLabel_;
}

std::shared_ptr<ui::Label> QZAppDetailInfoCell::tipLabel() const {
    // Each call makes a fresh label of at most two lines, wrapping at any character, so a long tip
    // or table value shows two lines at most.
    auto label = std::make_shared<ui::Label>();
    label->setNumberOfLines(2);
    label->setLineBreakMode(ui::LineBreakMode::CharWrapping);
    label->setFont(ui::Font::systemFont(byIdiom(14, 16)));
    label->setTextColor(kContentColor);
    return label;
}

void QZAppDetailInfoCell::qz_appDetailInfoCellConstraints() {
    auto content = contentView();
    titleLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        // These 15-point margins on each side are why setContent measures lines against the screen
        // width minus 30.
        make.top().left().equalTo(content).offset(15);
        make.right().equalTo(content).offset(-15);
    });
    contentLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(titleLabel_);
        // The content label sits 15 below the title and 15 above the bottom, so its content, not a
        // fixed height, sets the row's height.
        make.top().equalTo(titleLabel_->bottomAnchor()).offset(15);
        make.bottom().equalTo(content).offset(-15);
    });
}

void QZAppDetailInfoCell::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel()->setText(title_);
}

void QZAppDetailInfoCell::clearContentLabel() {
    auto label = contentLabel();
    const auto subviews = label->subviews();  // a copy: removing changes the list
    for (const auto& sub : subviews) sub->removeFromSuperview();
    // Both the attributed and the plain text are emptied, so neither a folded text nor an earlier
    // plain text remains.
    label->setAttributedText(std::nullopt);
    label->setText("");
}

std::optional<ui::AttributedString> QZAppDetailInfoCell::setLineSpace(double lineSpacing, const std::string& text,
                                                                     bool hasMore) {
    if (text.empty()) return std::nullopt;
    ui::TextAttributes paragraph;
    paragraph.lineSpacing = lineSpacing;
    paragraph.alignment = ui::TextAlignment::Justified;
    ui::AttributedString styled(text, paragraph);
    const std::size_t length = styled.length();
    // With hasMore, the last five characters are those of kFoldedEnd appended by foldedText; a
    // text shorter than five stays uncoloured.
    if (hasMore && length >= kMoreLength) {
        ui::TextAttributes more;
        more.foregroundColor = kMoreColor;
        styled.addAttributes(more, {length - kMoreLength, kMoreLength});
    }
    return styled;
}

std::optional<std::string> QZAppDetailInfoCell::foldedText(const std::vector<std::string>& lines) {
    // Example: three or fewer display lines give nothing, and setContent then shows the whole
    // text. With five lines whose third is 25 UTF-16 units long, the result is lines one and two,
    // the first 15 units of line three, then kFoldedEnd; a third line of 8 units is kept whole,
    // and lines four and later are dropped.
    if (lines.size() <= kFoldedLines) return std::nullopt;
    std::string shown = lines[0] + lines[1];
    std::string third = lines[2];
    if (const std::size_t units = ui::utf16::length(third); units > kCutOfLastLine)
        third.erase(ui::utf16::byteOffset(third, units - kCutOfLastLine));
    return shown + third + kFoldedEnd;
}

void QZAppDetailInfoCell::setContent(std::string content) {
    content_ = std::move(content);
    clearContentLabel();
    if (content_.empty()) return;
    auto label = contentLabel();
    if (!showAllContent_) {
        // Lines are measured at the screen width less the 30 points of margins, with the label's
        // font and the same spacing used to draw them.
        const double width = ui::Screen::main().bounds().width() - 30;
        const auto lines = NSStringChangeString::linesArrayOfStringText(content_, label->font(), width, kLineSpacing);
        // Only a text of more than three lines folds; otherwise, and whenever showAllContent_ is
        // set, the whole text is drawn below.
        if (auto folded = foldedText(lines)) {
            label->setAttributedText(setLineSpace(kLineSpacing, *folded, true));
            return;
        }
    }
    label->setAttributedText(setLineSpace(kLineSpacing, content_, false));
}

void QZAppDetailInfoCell::setTips(std::vector<std::string> tips) {
    tips_ = std::move(tips);
    clearContentLabel();
    if (tips_.empty()) return;
    // Example: six tips fold to four rows unless shown whole; four or fewer always show all of
    // them.
    const bool folded = !showAllContent_ && tips_.size() > kFoldedTips;
    const std::size_t shown = folded ? kFoldedTips : tips_.size();
    auto label = contentLabel();
    // All rows go in a holder filling the label. Its height of 22 points per row on a phone (24 on
    // a pad), at high priority, gives the label its height: four rows make 4 × 22 = 88.
    auto holder = std::make_shared<ui::View>();
    label->addSubview(holder);
    holder->makeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(label);
        make.height().equalTo(byIdiom(22, 24) * static_cast<double>(shown)).priorityHigh();
    });
    std::vector<std::shared_ptr<ui::View>> rows;
    for (std::size_t i = 0; i < shown; ++i) {
        auto row = tipLabel();
        holder->addSubview(row);
        rows.push_back(row);
        // Every row except the last row of a folded list shows its tip directly.
        if (!folded || i + 1 < shown) {
            row->setText(tips_[i]);
            continue;
        }
        // The last folded line: its text, with "更多" at the right end drawn over it.
        auto text = tipLabel();
        text->setText(tips_[i]);
        row->addSubview(text);
        // The more label also spans the whole row, since its left equals the text's left; right
        // alignment places "更多" at the end, and required compression resistance keeps it from
        // being squeezed.
        auto more = tipLabel();
        more->setText(kMoreText);
        more->setTextColor(kMoreColor);
        more->setTextAlignment(ui::TextAlignment::Right);
        more->setContentCompressionResistancePriority(ui::LayoutPriority::Required, ui::LayoutAxis::Horizontal);
        row->addSubview(more);
        text->makeConstraints([&](ui::ConstraintMaker& make) { make.top().left().bottom().equalTo(row); });
        more->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().bottom().right().equalTo(row);
            make.left().equalTo(text->leftAnchor());
        });
    }
    // Rows take the holder's width. A lone row also takes the holder's full height, while two or
    // more are spread down the holder with no spacing.
    for (const auto& row : rows) row->makeConstraints([&](ui::ConstraintMaker& make) { make.left().right().equalTo(holder); });
    if (rows.size() == 1) {
        rows.front()->makeConstraints([&](ui::ConstraintMaker& make) { make.top().bottom().equalTo(holder); });
        return;
    }
    ui::distributeViewsAlongAxis(rows, ui::LayoutAxis::Vertical, 0, 0, 0);
}

void QZAppDetailInfoCell::setAppModel(std::shared_ptr<QZModelAppCommonInfo> record) {
    appModel_ = std::move(record);
    // A null record, a missing array or an empty one returns before clearContentLabel, so whatever
    // the label showed stays.
    if (!appModel_) return;
    const foundation::Value table = appModel_->appInformation();
    const auto* titles = table["title"].asArray();
    const auto* infos = table["info"].asArray();
    if (!titles || !infos || titles->empty() || infos->empty()) return;
    clearContentLabel();
    auto label = contentLabel();
    auto left = std::make_shared<ui::View>();
    auto right = std::make_shared<ui::View>();
    label->addSubview(left);
    label->addSubview(right);
    // With skip 1, the first title and value pair is left out and each row i reads index i + 1.
    const std::size_t skip = appModel_->isH5App() ? 1 : 0;  // no kind row for an H5 application
    // Extra entries in the longer array are ignored.
    const std::size_t rows = std::min(titles->size(), infos->size());
    left->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().left().equalTo(label);
        make.width().equalTo(120);
    });
    right->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().right().equalTo(label);
        make.left().equalTo(left->rightAnchor());
    });
    std::shared_ptr<ui::Label> previous;
    // The guard makes a one-row H5 record give zero rows instead of wrapping the unsigned
    // subtraction.
    const std::size_t count = rows > skip ? rows - skip : 0;
    // The columns take the height of their rows (at high priority, as the notice list does).
    const double valueWidth = ui::Screen::main().bounds().width() - 30 - 120;
    double height = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto name = tipLabel();
        name->setText((*titles)[i + skip].stringValue());
        left->addSubview(name);
        auto value = tipLabel();
        value->setText((*infos)[i + skip].stringValue());
        right->addSubview(value);
        // Values chain down the right column 5 points apart. The last value is pinned to the
        // column's bottom only when there are two or more; a single value keeps just its top.
        value->makeConstraints([&](ui::ConstraintMaker& make) {
            make.left().right().equalTo(right);
            if (previous) make.top().equalTo(previous->bottomAnchor()).offset(5);
            else make.top().equalTo(right);
            if (count >= 2 && i + 1 == count) make.bottom().equalTo(right);
        });
        // Each title matches its value's top and bottom, so a value wrapping to two lines makes
        // its title row as tall.
        name->makeConstraints([&](ui::ConstraintMaker& make) {
            make.left().right().equalTo(left);
            make.top().bottom().equalTo(value);
        });
        previous = value;
        // The column height is each value's fitted height at valueWidth (screen width less the
        // margins and the 120-point left column), plus 5 per gap. Values of 20, 20 and 40 give 20
        // + 25 + 45 = 90.
        height += value->sizeThatFits({valueWidth, 1e6}).height + (i > 0 ? 5 : 0);
    }
    right->makeConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(height).priorityHigh(); });
}
