#pragma once

// The header row of the application detail: the icon, the name, a line with
// the version and the package size ("V2.1     3.50MB") and the tags of a
// safety application (green) and a recommended one (blue). Sizes differ on a
// pad (the larger value of each pair below). The row reacts to no touch.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class LayoutConstraint;
class TableView;
class URLImageView;
class View;
}  // namespace ui
class QZModelAppCommonInfo;

class QZAppDetailHeaderCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZAppDetailHeaderCell";

    // A row waiting for reuse in the table, else a new one.
    static std::shared_ptr<QZAppDetailHeaderCell> cellWithTableView(ui::TableView& table);
    // A new row with its views and layout (initWithStyle:reuseIdentifier:).
    static std::shared_ptr<QZAppDetailHeaderCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    // Keeps the record and fills the icon, name, version line and tags from it.
    void setAppModel(std::shared_ptr<QZModelAppCommonInfo> record);
    std::shared_ptr<QZModelAppCommonInfo> appModel() const { return appModel_; }

    // The icon of a file identifier (text, as the list row takes it).
    void setIconImage(const std::string& iconFid);
    void setAppName(const std::string& name);
    // "V<version before #qze>     <size>B", the size in K below 1024 KB, else in M.
    void setAppInfo(const std::string& versionName, std::int64_t appSize);
    // Replaces the tags; an empty list leaves the tag view's width as it was.
    void addTags(const std::vector<std::string>& tags);
    // A new tag label drawn in the colour.
    std::shared_ptr<ui::Label> tagLabelWithColor(ui::Color color) const;

    std::shared_ptr<ui::URLImageView> icon();
    std::shared_ptr<ui::Label> nameLB();
    std::shared_ptr<ui::Label> infoLB();
    std::shared_ptr<ui::View> tagView();

    // The version-and-size text of the info line.
    static std::string appInfoText(const std::string& versionName, std::int64_t appSize);
    // The record's tags, in order: safety ("appGuard" 1), recommended ("appProperty" reading 1).
    static std::vector<std::string> tagTexts(const QZModelAppCommonInfo& record);

private:
    void qz_appDetailHeaderCellConstraints();

    std::shared_ptr<ui::URLImageView> icon_;
    std::shared_ptr<ui::Label> nameLB_;
    std::shared_ptr<ui::Label> infoLB_;
    std::shared_ptr<ui::View> tagView_;
    std::shared_ptr<QZModelAppCommonInfo> appModel_;
    std::shared_ptr<ui::LayoutConstraint> tagWidth_;
};
