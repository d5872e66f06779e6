#pragma once

// The row of the app-center lists: one managed application with its icon,
// name, "H5" tag, version and size, description and one state button whose
// title says what a press does (install, open, update) or what is going on
// (loading, installing); an application taken off the shelf shows a ribbon
// across the bottom of its icon instead of the button.
//
// The row decides nothing: its list sets the install state (setAppstate)
// before it fills the row (showContent_Cell), and hands a press to its
// delegate, which reads the row's record and state. A row works without a
// table too (made with create(), filled, never shown).
//
// The state button's accessibility identifier is "cellButton.<pkgName>".
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Control;
class Label;
class ShapeLayer;
class TableView;
class URLImageView;
class LayoutConstraint;
}  // namespace ui

class QZModelAppCommonInfo;
class QZAppCenterTableViewCell;

// Receives the presses of a row's state button.
class QZAppCenterTableViewCellDelegate {
public:
    virtual ~QZAppCenterTableViewCellDelegate() = default;
    virtual void appCenterTableViewCell(QZAppCenterTableViewCell& cell, ui::Button& button) = 0;
};

class QZAppCenterTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZAppCenterTableViewCell";
    // Install states of an application as the row shows them.
    static constexpr std::uint64_t kStateLoading = 0, kStateNotInstalled = 1, kStateInstalled = 2, kStateUpdate = 3,
                                   kStateInstalling = 4, kStateOffShelf = 6;
    static constexpr double kTagWidth = 25, kTagHeight = 16;

    // A row waiting for reuse in the table, else a new one.
    static std::shared_ptr<QZAppCenterTableViewCell> cellWithTableView(ui::TableView& table);
    // A new row with its views and layout (initWithStyle:reuseIdentifier:).
    static std::shared_ptr<QZAppCenterTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    // Keeps the record and fills every view from it and from appstate (set that first).
    void showContent_Cell(const std::shared_ptr<QZModelAppCommonInfo>& record);
    // The button's action: the delegate hears of the press, when there is one.
    void clickButton(ui::Control& button);
    // The outline of the "H5" tag (25 by 16) as a new mask layer.
    static std::shared_ptr<ui::ShapeLayer> cornerMask();
    // A one-line label in the system font of that size and that colour.
    static std::shared_ptr<ui::Label> createLabelWithFontSize(double size, ui::Color color);
    // The button's title key of an install state (0 to 4); null for another state.
    static const char* titleKey(std::uint64_t state);
    // The version without the engine part after "#qze".
    static std::string versionPart(const std::string& versionName);
    // The package size: kilobytes as "%.02fK" below 1024, else megabytes as "%.02fM".
    static std::string sizeText(std::int64_t appSize);
    // "2.1.0    1.00M": the version without its engine part, the size in K or M.
    static std::string versionAndSizeText(const QZModelAppCommonInfo& record);

    std::uint64_t appstate() const { return appstate_; }
    void setAppstate(std::uint64_t state) { appstate_ = state; }
    const std::shared_ptr<QZModelAppCommonInfo>& appInfoModel() const { return appInfoModel_; }
    void setAppInfoModel(std::shared_ptr<QZModelAppCommonInfo> record) { appInfoModel_ = std::move(record); }
    std::shared_ptr<QZAppCenterTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZAppCenterTableViewCellDelegate> d) { delegate_ = std::move(d); }

    // The views, made on first use.
    std::shared_ptr<ui::URLImageView> iconImageView();
    std::shared_ptr<ui::Label> appNameLabel();
    std::shared_ptr<ui::Label> descriptionLabel();
    std::shared_ptr<ui::Label> detailLabel();
    std::shared_ptr<ui::Button> cellButton();
    std::shared_ptr<ui::Label> offShelveLabel();
    std::shared_ptr<ui::Label> typeLabel();
    // The tag's width constraint (25 when shown, 0 when hidden).
    const std::shared_ptr<ui::LayoutConstraint>& typeWidthConstraint() const { return typeWidth_; }

private:
    void qz_appCenterCellConstraints();

    std::shared_ptr<ui::URLImageView> iconImageView_;
    std::shared_ptr<ui::Label> appNameLabel_, descriptionLabel_, detailLabel_, offShelveLabel_, typeLabel_;
    std::shared_ptr<ui::Button> cellButton_;
    std::shared_ptr<ui::LayoutConstraint> typeWidth_;
    std::weak_ptr<QZAppCenterTableViewCellDelegate> delegate_;
    std::uint64_t appstate_ = kStateNotInstalled;
    std::shared_ptr<QZModelAppCommonInfo> appInfoModel_;
};
