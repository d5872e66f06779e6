#pragma once

// The update-reminder chooser: every day, every week or never, a tick on the
// current choice. A tap stores the row as the reminder index
// ("__QZUpdateRemindIndex": 0 day, 1 week, 2 never; also when it is the row
// already ticked) and tells the delegate; the screen stays open. Nothing
// stored, or an index outside 0 to 2, ticks "day".
//
// Registered as "QZUpdateIntervalViewController" with the property
// "delegate" (held weakly). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/ui/TableView.h"

class QZUpdateIntervalViewController;

// What the chooser reports to, after each choice.
class QZUpdateIntervalViewControllerDelegate {
public:
    virtual ~QZUpdateIntervalViewControllerDelegate() = default;
    virtual void updateIntervalVcDidChangeUpdateRemind(QZUpdateIntervalViewController& chooser) = 0;
};

class QZUpdateIntervalViewController : public QZViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "UpdateIntervalCell";

    static void registerClass();
    // The stored index as a row: 0 to 2, anything else (or nothing) 0.
    static long storedIndex();

    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = delegate; }
    const std::vector<std::string>& datas() const { return datas_; }
    void setDatas(std::vector<std::string> datas) { datas_ = std::move(datas); }
    long selectIndex() const { return selectIndex_; }
    std::shared_ptr<ui::TableView> tableView();

    void viewDidLoad() override;

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    std::vector<std::string> datas_;
    long selectIndex_ = 0;
    std::weak_ptr<ui::Object> delegate_;
    std::shared_ptr<ui::TableView> tableView_;
};
