#pragma once

// The two entry screens of the my-settings list: a mobile number
// ("手机号") and an e-mail address ("邮箱"). Each shows one white entry row
// (caption, field, clear button) and "保存" in the bar; save checks the entry
// and a bad one raises a one-button alert. Nothing is stored, sent or closed.
// The phone field keeps only digits (restriction type 1) on a number pad; the
// mail field drops CJK ideographs (type 3). A touch outside the field ends
// editing.
//
// QZEntrySettingViewController holds the behaviour; the two screens give
// their texts, restriction and check. The alternative twins differ only in
// the entry row's class. Registered as "QZPhoneSettingViewController" and
// "QZMailSettingVCViewController". Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "controllers/base/QZViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QZPhoneSettingView : public ui::View {
public:
    using ui::View::View;
    // Adds the caption, the field and the clear button; called once, after construction.
    virtual void initView();
    const std::shared_ptr<ui::Label>& labelPS() const { return labelPS_; }
    const std::shared_ptr<ui::TextField>& textFieldPS() const { return textFieldPS_; }
    const std::shared_ptr<ui::Button>& btnPS() const { return btnPS_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> labelPS_ = std::make_shared<ui::Label>();
    std::shared_ptr<ui::TextField> textFieldPS_ = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::Button> btnPS_ = std::make_shared<ui::Button>();
};

class QZEntrySettingViewController : public QZViewController {
public:
    // What tells the two screens apart.
    struct Form {
        const char* title;
        const char* caption;
        const char* placeholder;
        long restrictType;  // of QZTextFieldRestrict
        bool numberPad;
        bool (*check)(std::string_view entry);
        const char* alertTitle;
    };

    const std::shared_ptr<QZPhoneSettingView>& entryView() const { return entryView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    void drawNav();
    // The clear button (on touch down): empties the field.
    void btnClicked(ui::Control& sender);
    // The bar button: the check, and the alert when it fails.
    void saveClicked();
    void popAlertViewController();

protected:
    virtual const Form& form() const = 0;
    virtual std::shared_ptr<QZPhoneSettingView> makeEntryView(const ui::Rect& frame) const;
    // Builds the entry row (addPhoneSettingView / addMailSettingView).
    void addEntryView();

private:
    std::shared_ptr<QZPhoneSettingView> entryView_;
};

class QZPhoneSettingViewController : public QZEntrySettingViewController {
public:
    static void registerClass();
    // Spaces removed, exactly 11 characters and one of the three carriers' number patterns.
    static bool valiMobile(std::string_view entry);
    const std::shared_ptr<QZPhoneSettingView>& psView() const { return entryView(); }

protected:
    const Form& form() const override;
};

class QZMailSettingVCViewController : public QZEntrySettingViewController {
public:
    static void registerClass();
    // The whole text, untrimmed, as name@domain.tld with a 2-4 letter last part.
    static bool validateEmail(std::string_view entry);
    const std::shared_ptr<QZPhoneSettingView>& mailView() const { return entryView(); }

protected:
    const Form& form() const override;
};
