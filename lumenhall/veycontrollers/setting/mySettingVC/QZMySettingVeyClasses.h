#pragma once

// The alternative set's my-settings screens: twins of the plain ones that
// behave alike and open only screens of their own set. Each differs from its
// plain class only in the classes it makes or opens (and the head-image
// screen in the name of its log records).

#include "controllers/setting/mySettingVC/QZMySettingTableViewCell.h"
#include "controllers/setting/mySettingVC/QZMySettingViewController.h"
#include "controllers/setting/mySettingVC/QZPhoneSettingViewController.h"
#include "controllers/setting/mySettingVC/QZUSerReflectViewController.h"
#include "controllers/setting/mySettingVC/getHeadImageFromAlbum/QZGetHeadImageViewController.h"

class QZMySettingVeyViewCellHead : public QZMySettingViewCellHead {
public:
    using QZMySettingViewCellHead::QZMySettingViewCellHead;
};
class QZMySettingVeyViewCellPersonalSign : public QZMySettingViewCellPersonalSign {
public:
    using QZMySettingViewCellPersonalSign::QZMySettingViewCellPersonalSign;
};
class QZMySettingVeyViewCellPhoneAndMail : public QZMySettingViewCellPhoneAndMail {
public:
    using QZMySettingViewCellPhoneAndMail::QZMySettingViewCellPhoneAndMail;
};

class QZMySettingVeyTableViewCell : public QZMySettingTableViewCell {
public:
    using QZMySettingTableViewCell::QZMySettingTableViewCell;
    static std::shared_ptr<QZMySettingVeyTableViewCell> create(const std::string& reuseIdentifier) {
        return made<QZMySettingVeyTableViewCell>(reuseIdentifier);
    }

protected:
    std::shared_ptr<QZMySettingViewCellHead> makeHead(const ui::Rect& frame) const override {
        return rowView<QZMySettingVeyViewCellHead>(frame);
    }
    std::shared_ptr<QZMySettingViewCellPersonalSign> makePersonalSign(const ui::Rect& frame) const override {
        return rowView<QZMySettingVeyViewCellPersonalSign>(frame);
    }
    std::shared_ptr<QZMySettingViewCellPhoneAndMail> makePhoneAndMail(const ui::Rect& frame) const override {
        return rowView<QZMySettingVeyViewCellPhoneAndMail>(frame);
    }
};

class QZMySettingVeyViewController : public QZMySettingViewController {
protected:
    const ScreenNames& screenNames() const override;
    std::shared_ptr<QZMySettingTableViewCell> makeCell() const override {
        return QZMySettingVeyTableViewCell::create(kReuseIdentifier);
    }
};

class QZPhoneSettingVeyView : public QZPhoneSettingView {
public:
    using QZPhoneSettingView::QZPhoneSettingView;
};

// The entry screens of the alternative set make the alternative entry row.
template <class Plain>
class QZEntrySettingVey : public Plain {
protected:
    std::shared_ptr<QZPhoneSettingView> makeEntryView(const ui::Rect& frame) const override {
        auto view = std::make_shared<QZPhoneSettingVeyView>(frame);
        view->initView();
        return view;
    }
};
class QZPhoneSettingVeyViewController : public QZEntrySettingVey<QZPhoneSettingViewController> {};
class QZMailSettingVCVeyViewController : public QZEntrySettingVey<QZMailSettingVCViewController> {};

class QZUserReflectVeyView : public QZUserReflectView {
public:
    using QZUserReflectView::QZUserReflectView;
};

// The text screens of the alternative set make the alternative container.
template <class Plain>
class QZReflectVey : public Plain {
protected:
    std::shared_ptr<QZUserReflectView> makeReflectView(const ui::Rect& frame) const override {
        auto view = std::make_shared<QZUserReflectVeyView>(frame);
        view->initView();
        return view;
    }
};
class QZUSerReflectVeyViewController : public QZReflectVey<QZUSerReflectViewController> {};
class QZPersonalSignatureVeyViewController : public QZReflectVey<QZPersonalSignatureViewController> {};

class QZGetHeadImageVeyViewController : public QZGetHeadImageViewController {
protected:
    const char* logName() const override { return "QZGetHeadImageVeyViewController"; }
};

// Registers the alternative my-settings screens, cells and views by class name.
void registerMySettingVeyClasses();
