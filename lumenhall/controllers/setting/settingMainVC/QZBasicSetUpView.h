#pragma once

// A general settings row: an icon on the left, the title beside it, a
// right-aligned explanation, an arrow on the right, and hair lines along the
// top and the bottom (placed by frame, on request only). Its subviews are
// placed by layout constraints; when title and explanation do not both fit,
// the explanation is cut first. A ready part for settings screens;
// registered as "QZBasicSetUpView" (a row made by name builds its subviews
// at its first layout or call). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Forward.h"
#include "platform/ui/View.h"

class QZBasicSetUpView : public ui::View {
public:
    static void registerClass();
    // A new row with its subviews and constraints (the constraints need the view shared).
    static std::shared_ptr<QZBasicSetUpView> initWithFrame(const ui::Rect& frame);
    using ui::View::View;

    const std::shared_ptr<ui::ImageView>& leftIconImage() { build(); return leftIconImage_; }
    const std::shared_ptr<ui::Label>& labelTitle() { build(); return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelExplain() { build(); return labelExplain_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() { build(); return arrowImageView_; }
    const std::shared_ptr<ui::View>& lineViewA() { build(); return lineViewA_; }
    const std::shared_ptr<ui::View>& lineViewB() { build(); return lineViewB_; }

    // Fills the row. Without an arrow the explanation ends 15 points from the
    // right edge instead of 31.
    void configWidgetIcon(std::shared_ptr<ui::Image> icon, const std::string& titleText, const std::string& explain,
                          std::shared_ptr<ui::Image> arrowImage, std::optional<ui::Color> labelTitleColor,
                          std::optional<ui::Color> explainColor);
    // Hides the line, or shows it along the top (bottom) of the current
    // bounds, from `leftOffset`, 0.5 high and as wide as the bounds; later
    // layout does not move it.
    void topLineHide(bool hide, double leftOffset);
    void bottomLineHide(bool hide, double leftOffset);
    // The title centred between 10-point margins in 16-point type, no icon.
    void centerLabelSetUp();
    void cellSetupFrameLayout();
    void layoutSubviews() override;

private:
    void build();
    bool built_ = false;
    std::shared_ptr<ui::ImageView> leftIconImage_, arrowImageView_;
    std::shared_ptr<ui::Label> labelTitle_, labelExplain_;
    std::shared_ptr<ui::View> lineViewA_, lineViewB_;
};
