#pragma once

// The alternative side panel's security level on the translucent card: one
// column per protection (complex password, gesture lock, Touch ID or Face
// ID), lit when it is on, and a bar filled to one, two or three thirds in
// the level's gradient with the level's name across it. Read once, when
// built; the panel builds a new one on every refresh. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "view/base/QZRYNBaseView.h"

namespace ui {
class GradientLayer;
class ImageView;
class Label;
}  // namespace ui

class QZPersionalVerifyWayView : public QZRYNBaseView {
public:
    static std::shared_ptr<QZPersionalVerifyWayView> initWithFrame(const ui::Rect& frame);
    explicit QZPersionalVerifyWayView(const ui::Rect& frame = {});

    void createTheInterfaceOfVerifyView();
    // 1: one kind of character (or none); 2: two kinds; 3: digits, letters and something else.
    static std::int32_t checkIsHaveNumAndLetter(std::string_view password);

    // The number of protections on (0-3) when built.
    int protectionsOn() const { return protectionsOn_; }
    const std::shared_ptr<ui::View>& fillView() const { return fillView_; }
    const std::shared_ptr<ui::GradientLayer>& gradient() const { return gradient_; }
    const std::shared_ptr<ui::Label>& levelLabel() const { return levelLabel_; }
    // Column i's icon and name (0 password, 1 gesture, 2 Touch ID or Face ID).
    std::shared_ptr<ui::ImageView> iconAt(int i) const;
    std::shared_ptr<ui::Label> nameAt(int i) const;

private:
    int protectionsOn_ = 0;
    std::shared_ptr<ui::View> columns_[3];
    std::shared_ptr<ui::View> fillView_;
    std::shared_ptr<ui::GradientLayer> gradient_;
    std::shared_ptr<ui::Label> levelLabel_;
};
