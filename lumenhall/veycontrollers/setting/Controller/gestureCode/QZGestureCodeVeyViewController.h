#pragma once

// The alternative screen set's gesture lock settings: the landed list (the
// switch's three ways, the closing alert, the reset with status 11 and mark
// 2 set before the push) with its own rows and look. Row 0 is a
// QZGestureCodeVeyTableViewCell ("identifier") whose switch, on touch up
// inside, turns the lock on or asks to turn it off; row 1, only while the
// lock is on, is a plain "identifierCell" row with a disclosure indicator
// that resets the pattern. Rows are 44 high under a 0.5-point grey strip, on
// grey 245; the table starts 10 points down and does not scroll. Each action
// pushes "QZGraphUnlockVeyViewController", turning the lock on without a
// pattern at once. The navigation bar shows while the screen does.
//
// Registered as "QZGestureCodeVeyViewController"; pushed with a plain init.
// Main thread only.

#include <memory>

#include "controllers/setting/gesture/QZGestureCodeViewController.h"

class QZGestureCodeVeyViewController : public QZGestureCodeViewController {
public:
    static void registerClass();

    double cellHeight() const { return cellHeight_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void qz_addConstraints() override;

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;

protected:
    std::shared_ptr<ui::ViewController> makeGestureScreen() const override;
    bool isResetRow(long row) const override { return row == 1; }
    bool delaysSetScreen() const override { return false; }

private:
    std::shared_ptr<ui::View> strip() const;

    double cellHeight_ = 0;
};
