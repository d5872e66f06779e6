#pragma once

// The one cell of the plist-driven settings lists. The list hands it a
// rectangle, the row model and the index path; the cell picks a row view by
// the section alone, from its section table, makes it when its slot is empty
// (the navigation rows share one slot) and puts it into its content view. A
// slot that holds a view keeps it: it is not rebuilt and its caption is not
// changed. The version row's button runs `blockCell` through a block that
// holds the cell weakly, handed anew on every configuration. A section
// outside the table adds nothing.
//
// The alternative screen set's cell (QZSettingMainVeyTableViewCell) is this
// cell with its own section table and its own view classes. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class QZSettingMainModel;
class QZsettingHeaderView;
class QZSettingCellView;
class QZEditionCellView;
class QZLogOutView;

enum class QZSettingMainRowKind { Header, Navigation, Edition, LogOut };

// One section of a list: the kind of its rows, and for a navigation row its
// caption key and the screen it opens; every row carries `rowId` as its
// accessibility id.
struct QZSettingMainSection {
    QZSettingMainRowKind kind;
    const char* rowId;
    const char* captionKey = nullptr;
    const char* screenName = nullptr;
};

// A list's sections and the classes of its row views.
struct QZSettingMainRows {
    std::vector<QZSettingMainSection> sections;
    std::function<std::shared_ptr<QZsettingHeaderView>(const ui::Rect&, const QZSettingMainModel&)> makeHeader;
    std::function<std::shared_ptr<QZSettingCellView>(const ui::Rect&, const QZSettingMainModel&)> makeCell;
    std::function<std::shared_ptr<QZEditionCellView>(const ui::Rect&, const QZSettingMainModel&)> makeEdition;
    std::function<std::shared_ptr<QZLogOutView>(const ui::Rect&)> makeLogOut;

    // The section at `index`; nothing outside the table.
    const QZSettingMainSection* section(long index) const;
    // The first section of `kind`, or -1.
    long sectionOf(QZSettingMainRowKind kind) const;
};

class QZSettingMainTableViewCell : public ui::TableViewCell {
public:
    // header, account and safety, language, download, support, version, log out.
    static const QZSettingMainRows& plainRows();

    explicit QZSettingMainTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                        std::string reuseIdentifier = {}, const QZSettingMainRows& rows = plainRows());

    void cellConfig(const ui::Rect& frame, const QZSettingMainModel& model, const ui::IndexPath& index);

    const std::shared_ptr<QZsettingHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<QZSettingCellView>& cellView() const { return cellView_; }
    const std::shared_ptr<QZEditionCellView>& editionView() const { return editionView_; }
    const std::shared_ptr<QZLogOutView>& logOutView() const { return logOutView_; }
    const std::function<void()>& blockCell() const { return blockCell_; }
    void setBlockCell(std::function<void()> block) { blockCell_ = std::move(block); }
    // The section of the last configuration, if any.
    std::optional<long> configuredSection() const { return configuredSection_; }

private:
    const QZSettingMainRows& rows_;
    std::shared_ptr<QZsettingHeaderView> headerView_;
    std::shared_ptr<QZSettingCellView> cellView_;
    std::shared_ptr<QZEditionCellView> editionView_;
    std::shared_ptr<QZLogOutView> logOutView_;
    std::function<void()> blockCell_;
    std::optional<long> configuredSection_;
};
