#pragma once

// The rows of the my-settings list: one cell class carrying three row views
// (avatar, signature, phone or mail). Configuring a cell for a row fills the
// row view of that row, lays it out by absolute frames from the main screen's
// width and answers the row's height. The values shown are fixed
// demonstration texts; nothing is read from the store.
//
// The alternative set's cell (QZMySettingVeyTableViewCell) makes the
// alternative row views; everything else is this class. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The demonstration values of the rows.
namespace qzmysetting {
inline constexpr const char* kDemoUserName = "林";
inline constexpr const char* kDemoSignature = "开开心心上班去，高高兴兴回家来";
inline constexpr const char* kDemoPhoneNumber = "13800138000";
inline constexpr const char* kDemoMailAddress = "lin.demo@dorlo.com";
}  // namespace qzmysetting

// Caption and a round badge holding the user's name.
class QZMySettingViewCellHead : public ui::View {
public:
    using ui::View::View;
    // Adds the subviews (in the order listed); called once, after construction.
    virtual void initView();
    const std::shared_ptr<ui::Label>& labelHead() const { return labelHead_; }
    const std::shared_ptr<ui::ImageView>& imageViewBack() const { return imageViewBack_; }
    const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
    // Lays the subviews out; answers the row height (100).
    double viewSetUp();

private:
    std::shared_ptr<ui::Label> labelHead_ = std::make_shared<ui::Label>();
    std::shared_ptr<ui::ImageView> imageViewBack_ = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::Label> labelName_ = std::make_shared<ui::Label>();
};

// Caption and the signature text.
class QZMySettingViewCellPersonalSign : public ui::View {
public:
    using ui::View::View;
    // Adds the subviews (in the order listed); called once, after construction.
    virtual void initView();
    const std::shared_ptr<ui::Label>& labelTip() const { return labelTip_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    // Lays the subviews out; answers the row height (44).
    double viewSetUp();

private:
    std::shared_ptr<ui::Label> labelTip_ = std::make_shared<ui::Label>();
    std::shared_ptr<ui::Label> labelContent_ = std::make_shared<ui::Label>();
};

// Icon, caption and value of the phone or the mail row.
class QZMySettingViewCellPhoneAndMail : public ui::View {
public:
    using ui::View::View;
    // Adds the subviews (in the order listed); called once, after construction.
    virtual void initView();
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& labelTip() const { return labelTip_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    // Lays the subviews out; answers the row height (44).
    double viewSetUp();

private:
    std::shared_ptr<ui::ImageView> imageView_ = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::Label> labelTip_ = std::make_shared<ui::Label>();
    std::shared_ptr<ui::Label> labelContent_ = std::make_shared<ui::Label>();
};

class QZMySettingTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kHeadRowHeight = 100;
    static constexpr double kRowHeight = 44;

    static std::shared_ptr<QZMySettingTableViewCell> create(const std::string& reuseIdentifier);
    explicit QZMySettingTableViewCell(std::string reuseIdentifier);

    // Each made on first read with the cell's frame at that moment.
    std::shared_ptr<QZMySettingViewCellHead> viewHead();
    std::shared_ptr<QZMySettingViewCellPersonalSign> viewPersonalSign();
    std::shared_ptr<QZMySettingViewCellPhoneAndMail> viewPhoneAndMail();

    // Fills the row view of the row (0 avatar, 1 signature, 3 phone, 4 mail)
    // and answers its height; any other row touches nothing and answers 44.
    // The rectangle is not used.
    double cellConfig(const ui::Rect& rect, const ui::IndexPath& index);

protected:
    // Adds the three row views to the content view (after construction).
    void initCellView();
    virtual std::shared_ptr<QZMySettingViewCellHead> makeHead(const ui::Rect& frame) const;
    virtual std::shared_ptr<QZMySettingViewCellPersonalSign> makePersonalSign(const ui::Rect& frame) const;
    virtual std::shared_ptr<QZMySettingViewCellPhoneAndMail> makePhoneAndMail(const ui::Rect& frame) const;

    template <class Cell>
    static std::shared_ptr<Cell> made(const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(reuseIdentifier);
        cell->initCellView();
        return cell;
    }
    template <class RowView>
    static std::shared_ptr<RowView> rowView(const ui::Rect& frame) {
        auto view = std::make_shared<RowView>(frame);
        view->initView();
        return view;
    }

private:
    std::shared_ptr<QZMySettingViewCellHead> viewHead_;
    std::shared_ptr<QZMySettingViewCellPersonalSign> viewPersonalSign_;
    std::shared_ptr<QZMySettingViewCellPhoneAndMail> viewPhoneAndMail_;
};
