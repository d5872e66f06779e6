#pragma once

// The app lock time list: 1, 3, 5, 10, 15 or 30 minutes, a tick on the chosen
// row and a footer text. Picking another row stores the row index (not the
// minutes) under "__QZAppLockTime" and tells the delegate, which turns it into
// seconds and hands them to setSandBoxAPPAndRYNLockTime; the screen itself
// never writes the seconds. Without a delegate that takes the call, the tick
// moves and nothing is stored.
//
// The first tick comes from the stored row when one is stored (only 0 to 5
// ticks a row), otherwise from the stored seconds (60 ... 1800; anything else
// ticks nothing). Also QZAppLockCell, the row cell the other settings lists
// reuse.
//
// Registered as "QZAppLockViewController" with the property "delegate" (held
// weakly). Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// What the lock time list reports to: the new row index, 0 to 5.
class QZAppLockViewControllerDelegate {
public:
    virtual ~QZAppLockViewControllerDelegate() = default;
    virtual void didChangeAppLockTime(long row) = 0;
};

class QZAppLockCell : public ui::TableViewCell {
public:
    static std::shared_ptr<QZAppLockCell> create(std::string reuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::ImageView> checkImgView() const { return checkImgView_; }
    std::shared_ptr<ui::View> line() const { return line_; }

private:
    void build();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> checkImgView_;
    std::shared_ptr<ui::View> line_;
};

class QZAppLockViewController : public QZViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "appLockCell";
    static constexpr const char* kFooterIdentifier = "appLockFooter";
    // The seconds of each row, as the delegate hands them on.
    static constexpr std::array<long, 6> kRowSeconds = {60, 180, 300, 600, 900, 1800};

    static void registerClass();
    // The row of a stored row text: 0 to 5 exactly, anything else none.
    static std::optional<long> rowOfStoredRow(const std::optional<std::string>& stored);
    // The row whose seconds match the leading integer of `seconds`, else none.
    static std::optional<long> rowOfSeconds(const std::optional<std::string>& seconds);

    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = delegate; }
    std::shared_ptr<ui::TableView> mainTableView();
    const std::vector<std::string>& dataArray() const { return dataArray_; }
    // -1 when no row is ticked.
    long previousRow() const { return previousRow_; }

    void viewDidLoad() override;
    void qz_addConstraints();

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    long previousRow_ = -1;
    std::weak_ptr<ui::Object> delegate_;
    std::shared_ptr<ui::TableView> mainTableView_;
    std::vector<std::string> dataArray_;
    std::shared_ptr<ui::View> footer_;  // the one "appLockFooter" view, reused
};
