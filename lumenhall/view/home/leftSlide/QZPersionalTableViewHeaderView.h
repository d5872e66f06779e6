#pragma once

// The header of a side-panel list section: the card's rounded top, the
// section title and the fold text ("fold" while unfolded, "unfold" while
// folded). While taps are on, a tap toggles the fold state and then tells the
// delegate. Starts folded with taps off. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class GestureRecognizer;
class Label;
class TapGestureRecognizer;
}  // namespace ui

class QZPersionalTableViewHeaderView;

class QZPersonalTableViewHeaderViewDelegate {
public:
    virtual ~QZPersonalTableViewHeaderViewDelegate() = default;
    virtual void personalTableViewHeaderViewDidTap(QZPersionalTableViewHeaderView& header) = 0;
};

class QZPersionalTableViewHeaderView : public ui::View {
public:
    static std::shared_ptr<QZPersionalTableViewHeaderView> create();
    QZPersionalTableViewHeaderView();

    const std::shared_ptr<ui::View>& backgroudView() const { return backgroudView_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tap() const { return tap_; }
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> subLabel();

    bool isUnFolded() const { return unFolded_; }
    void setUnFolded(bool unFolded);
    bool detectTap() const { return detectTap_; }
    void setDetectTap(bool detect);
    long headerSection() const { return headerSection_; }
    void setHeaderSection(long section) { headerSection_ = section; }
    std::weak_ptr<QZPersonalTableViewHeaderViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QZPersonalTableViewHeaderViewDelegate> d) { delegate_ = std::move(d); }

    void setTitleText(const std::string& title);
    // The title, and the fold text again in the current language.
    void updateLanguageWithTitle(const std::string& title);
    // The tap's action.
    void showOrHideMessageMethond(ui::GestureRecognizer& gesture);

    void layoutSubviews() override;

private:
    void setup();
    void showFoldText();

    std::shared_ptr<ui::View> backgroudView_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    bool unFolded_ = false;
    bool detectTap_ = false;
    std::weak_ptr<QZPersonalTableViewHeaderViewDelegate> delegate_;
    long headerSection_ = 0;
    std::shared_ptr<ui::Label> titleLabel_, subLabel_;
};
