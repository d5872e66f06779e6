#pragma once

// The header band of an alternative side-panel section: the title on a
// translucent band with rounded top corners and, on the right, the fold
// button ("fold" when selected, "unfold" otherwise). A tap is only reported
// to the delegate, when it answers; the panel toggles the button. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class Label;
}  // namespace ui

// What the header tells its delegate; a delegate may leave it out.
class QZPersionalTableViewVeyHeaderViewDelegate {
public:
    virtual ~QZPersionalTableViewVeyHeaderViewDelegate() = default;
    virtual void showOrHideMessageMethondWith(std::int64_t section) = 0;
};

class QZPersionalTableViewVeyHeaderView : public ui::View {
public:
    // state "0": button selected; "1": not selected; anything else: no button.
    static std::shared_ptr<QZPersionalTableViewVeyHeaderView> initWithFrame(const ui::Rect& frame,
                                                                            const std::string& state);
    explicit QZPersionalTableViewVeyHeaderView(const ui::Rect& frame = {});

    std::int64_t headerSection() const { return headerSection_; }
    void setHeaderSection(std::int64_t section) { headerSection_ = section; }
    std::weak_ptr<ui::Object> viewDelegate() const { return viewDelegate_; }
    // Held weakly; told of taps when it is a QZPersionalTableViewVeyHeaderViewDelegate.
    void setViewDelegate(std::weak_ptr<ui::Object> delegate) { viewDelegate_ = std::move(delegate); }
    std::shared_ptr<ui::Label> titleLabel();
    void setTitleLabel(std::shared_ptr<ui::Label> l) { titleLabel_ = std::move(l); }
    const std::shared_ptr<ui::Button>& showDetailBtn() const { return showDetailBtn_; }
    void setShowDetailBtn(std::shared_ptr<ui::Button> b) { showDetailBtn_ = std::move(b); }
    const std::shared_ptr<ui::View>& bandView() const { return bandView_; }

    void createTheInterfaceOfHeaderViewwith(const std::string& state);
    void viewConstraint();
    void titleText(const std::string& title);
    // The button's titles again in the current language.
    void refreshButtonTitle();
    // The title from "title" when present.
    void setMessageWith(const foundation::Value& dic);
    // The button's action.
    void showOrHideMessageMethond(ui::Control& sender);

    void layoutSubviews() override;

private:
    std::int64_t headerSection_ = 0;
    std::weak_ptr<ui::Object> viewDelegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> showDetailBtn_;
    std::shared_ptr<ui::View> bandView_;
};
