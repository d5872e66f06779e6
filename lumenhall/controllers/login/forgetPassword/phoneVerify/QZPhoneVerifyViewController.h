#pragma once

// A static form for verifying a mobile number: a number row, a code row with
// a send-code button, and a next button. None of its controls has an action
// and it sends nothing. Nothing in the application opens it; it is reached by
// class name. Main thread only.

#include <memory>
#include <string>

#include "controllers/base/QZFormTableSource.h"
#include "controllers/base/QZViewController.h"

namespace ui {
class Button;
}
class QZPhoneVerifyTableViewCell;

class QZPhoneVerifyViewController : public QZViewController, public QZFormTableSource {
public:
    QZPhoneVerifyViewController();

    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;

    std::shared_ptr<ui::TableView> tableViewPhoneVerify() const { return tableViewPhoneVerify_; }
    // Created on first use.
    std::shared_ptr<ui::Button> btnNextPV();

    // ---- the table: the number and code rows, a footer with the next button
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;

protected:
    // A new row cell of this screen set.
    virtual std::shared_ptr<QZPhoneVerifyTableViewCell> makeCell(const std::string& reuseIdentifier);

private:
    std::shared_ptr<ui::TableView> tableViewPhoneVerify_;
    std::shared_ptr<ui::Button> btnNextPV_;
};

// An empty screen of the recovery family that only shows the navigation bar.
class QZForgetPasswordViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
