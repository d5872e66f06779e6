#pragma once

// The row of the alternative app-center list: an application's icon, name,
// one-line description, version and package size, and an operation button
// titled by the row's install state (0 loading, 1 install, 2 open, 3 update,
// 4 installing; no title for another state).
//
// The row builds all its views, by frame, each time it is filled; the list
// removes the views of a reused row before it fills it again. It decides
// nothing: the list sets appstate before the fill and hears of a button press
// through its delegate, which reads the row's record and state.
//
// The button's accessibility identifier is "cellButton.<pkgName>".
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class QZModelAppCommonInfo;
class QZAppCenterVeyTableViewCell;

// Receives the presses of a row's button (the list screen).
class QZAppCenterVeyTableViewCellDelegate {
public:
    virtual ~QZAppCenterVeyTableViewCellDelegate() = default;
    virtual void clickButtonToOperateTheAppWith(QZAppCenterVeyTableViewCell& cell) = 0;
};

class QZAppCenterVeyTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZAppCenterVeyTableViewCell";
    static constexpr double kButtonWidth = 50, kWideButtonWidth = 80;

    using ui::TableViewCell::TableViewCell;
    // A new row (default style) under the reuse identifier.
    static std::shared_ptr<QZAppCenterVeyTableViewCell> create();

    // Fills the row for `model` with `target` as its delegate, `height` high.
    // Without a model only the row's height changes.
    void showContent_Cell(const std::shared_ptr<QZModelAppCommonInfo>& model,
                          const std::shared_ptr<QZAppCenterVeyTableViewCellDelegate>& target, double height);
    // The button's action: the delegate hears of the press, when there is one.
    void clickButton(ui::Control& button);

    // "%.2f" megabytes of a size in bytes (2^20 bytes a megabyte).
    static std::string sizeText(std::int64_t appSize);
    // "2.3.1    5.00M": the version without its engine part, four blanks, the size.
    static std::string versionAndSizeText(const QZModelAppCommonInfo& model);

    std::uint64_t appstate() const { return appstate_; }
    void setAppstate(std::uint64_t state) { appstate_ = state; }
    const std::shared_ptr<QZModelAppCommonInfo>& appInfoModel() const { return appInfoModel_; }
    void setAppInfoModel(std::shared_ptr<QZModelAppCommonInfo> model) { appInfoModel_ = std::move(model); }
    std::shared_ptr<QZAppCenterVeyTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZAppCenterVeyTableViewCellDelegate> d) { delegate_ = std::move(d); }

    // The button of the last fill (null before).
    std::shared_ptr<ui::Button> operationButton() const { return button_.lock(); }

private:
    std::weak_ptr<QZAppCenterVeyTableViewCellDelegate> delegate_;
    std::uint64_t appstate_ = 1;
    std::shared_ptr<QZModelAppCommonInfo> appInfoModel_;
    std::weak_ptr<ui::Button> button_;
};
