#pragma once

// The two free-text screens: the user feedback ("用户反馈") and the personal
// signature ("个性签名"), reached from the my-settings list. One multi-line
// field with a grey placeholder under the bar and a tinted "保存" that does
// nothing: the text is neither checked, stored nor sent. The bar hides when
// the screen goes (the list shows it again). A touch outside the field ends
// editing.
//
// The alternative twins differ only in the container's class. Registered as
// "QZUSerReflectViewController" and "QZPersonalSignatureViewController".
// Main thread only.

#include <memory>

#include "controllers/base/QZViewController.h"
#include "view/QZUITextView.h"

// The container of the text field.
class QZUserReflectView : public ui::View {
public:
    using ui::View::View;
    // Adds the text view; called once, after construction.
    virtual void initView();
    const std::shared_ptr<QZUITextView>& textViewUR() const { return textViewUR_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<QZUITextView> textViewUR_ = QZUITextView::create();
};

class QZUSerReflectViewController : public QZViewController {
public:
    static void registerClass();

    const std::shared_ptr<QZUserReflectView>& reflectView() const { return reflectView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    void addReflectView();
    void drawNav();
    void rightItemClicked() {}

protected:
    virtual const char* screenTitle() const { return "用户反馈"; }
    virtual const char* placeholder() const { return "请输入您的反馈信息....."; }
    virtual std::shared_ptr<QZUserReflectView> makeReflectView(const ui::Rect& frame) const;

private:
    std::shared_ptr<QZUserReflectView> reflectView_;
};

class QZPersonalSignatureViewController : public QZUSerReflectViewController {
public:
    static void registerClass();
    const std::shared_ptr<QZUserReflectView>& personalSignView() const { return reflectView(); }

protected:
    const char* screenTitle() const override { return "个性签名"; }
    const char* placeholder() const override { return "开开心心上班去，平平安安回家来。"; }
};
