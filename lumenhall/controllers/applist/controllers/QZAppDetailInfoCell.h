#pragma once

// One information row of the application detail: a bold title over a content
// area in one of three forms:
//   setContent  a text; folded to three lines ending in a blue "...更多"
//               unless it is shown whole (introduction, latest news)
//   setTips     a list of short lines; folded to four, the fourth with a blue
//               "更多" at its right end, unless shown whole (policy notices)
//   setAppModel a two-column table of titles and values from the record's
//               information rows (delivery information; no kind row for H5)
// The screen sets showAllContent before it fills the row; the row itself
// reacts to no touch. One row object serves any information row in turn:
// each fill empties the content area first. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui
class QZModelAppCommonInfo;

class QZAppDetailInfoCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZAppDetailInfoCell";
    static constexpr const char* kMoreText = "更多";
    static constexpr const char* kFoldedEnd = "...更多";

    static std::shared_ptr<QZAppDetailInfoCell> cellWithTableView(ui::TableView& table);
    // A new row with its title and content labels and their layout.
    static std::shared_ptr<QZAppDetailInfoCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    bool showAllContent() const { return showAllContent_; }
    void setShowAllContent(bool all) { showAllContent_ = all; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The text form; an empty text leaves the content area empty.
    void setContent(std::string content);
    const std::string& content() const { return content_; }
    // The list form; an empty list leaves the content area empty.
    void setTips(std::vector<std::string> tips);
    const std::vector<std::string>& tips() const { return tips_; }
    // The two-column form; a record without rows leaves the content area as it was.
    void setAppModel(std::shared_ptr<QZModelAppCommonInfo> record);
    std::shared_ptr<QZModelAppCommonInfo> appModel() const { return appModel_; }

    // Removes every view inside the content label and clears its text.
    void clearContentLabel();
    // A new line label of the list and the table.
    std::shared_ptr<ui::Label> tipLabel() const;
    // The text with that line spacing, justified; with `hasMore` its last five
    // characters ("...更多") blue. Nothing for an empty text.
    static std::optional<ui::AttributedString> setLineSpace(double lineSpacing, const std::string& text, bool hasMore);
    // The text the folded text form shows for these display lines: lines 1 to
    // 3 joined, the third without its last 10 characters when it has more,
    // then "...更多"; nothing when there are fewer than four lines (the whole
    // text shows).
    static std::optional<std::string> foldedText(const std::vector<std::string>& lines);

    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> contentLabel();

private:
    void qz_appDetailInfoCellConstraints();

    std::string title_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::string content_;
    bool showAllContent_ = false;
    std::shared_ptr<ui::Label> contentLabel_;
    std::vector<std::string> tips_;
    std::shared_ptr<QZModelAppCommonInfo> appModel_;
};
