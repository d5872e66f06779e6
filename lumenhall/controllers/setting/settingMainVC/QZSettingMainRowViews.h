#pragma once

// The row views of the plist-driven settings lists, one per kind of row:
//   QZsettingHeaderView: the round avatar with the first character of the
//     user's name on it, the name and the stored company name;
//   QZSettingCellView: icon, caption and arrow, for rows that open a screen;
//   QZEditionCellView: caption, "V<version>" and the check-update button,
//     which runs `block` on touch-down;
//   QZLogOutView: one red, centred caption.
// A view builds its content from the row model once, when it is made; the
// layout places the subviews on a design grid (header 750 × 199, rows
// 750 × 88) scaled to the main screen, not to the view. Subviews are made on
// first use (zero frame). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Forward.h"
#include "platform/ui/View.h"

class QZSettingMainModel;

class QZsettingHeaderView : public ui::View {
public:
    QZsettingHeaderView(const ui::Rect& frame, const QZSettingMainModel& model);

    std::shared_ptr<ui::ImageView> imageViewHead();
    std::shared_ptr<ui::Label> imageTextLabel();
    std::shared_ptr<ui::Label> userName();
    std::shared_ptr<ui::Label> apartment();
    // Filled but never shown (no frame, not added).
    std::shared_ptr<ui::Label> position();
    // Given its image but no frame: it does not show.
    std::shared_ptr<ui::Button> arrow_btn();

    // Design pixels of the header grid to points: x and width by the screen's
    // width / 750, y and height by the grid height / 199, where the grid
    // height is 199/1334 (single precision) of the screen height, less 134 on
    // a 375 × 812 or 414 × 896 screen.
    static ui::Rect pxToFrame(double x, double y, double w, double h);
    // A copy of `image` cut to the ellipse inset by `inset` points, with a
    // zero-width outline in the list's blue; nullptr without an image.
    static std::shared_ptr<ui::Image> circleImage(const std::shared_ptr<ui::Image>& image, double inset);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Label> imageTextLabel_, userName_, apartment_, position_;
    std::shared_ptr<ui::Button> arrow_btn_;
};

class QZSettingCellView : public ui::View {
public:
    QZSettingCellView(const ui::Rect& frame, const QZSettingMainModel& model);

    std::shared_ptr<ui::ImageView> imageViewCell();
    std::shared_ptr<ui::Label> cellLabel();
    std::shared_ptr<ui::Button> arrowCell_btn();

    // Design pixels of the row grid to points: x and width by the screen's
    // width / 750, y and height by (88/1334 of the screen height) / 88.
    static ui::Rect pxToFrameForCell(double x, double y, double w, double h);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageViewCell_;
    std::shared_ptr<ui::Label> cellLabel_;
    std::shared_ptr<ui::Button> arrowCell_btn_;
};

class QZEditionCellView : public ui::View {
public:
    QZEditionCellView(const ui::Rect& frame, const QZSettingMainModel& model);
    // Wires the button; run once the view is owned by a shared pointer.
    void connectButton();

    std::shared_ptr<ui::Label> labelEdition();
    std::shared_ptr<ui::Label> labelCurEdition();
    std::shared_ptr<ui::Button> btnCheckUpdate();
    const std::function<void()>& block() const { return block_; }
    void setBlock(std::function<void()> block) { block_ = std::move(block); }

    // A hexadecimal colour text ("0x" or "0X" prefix optional; scanning stops
    // at the first character that is no hexadecimal digit; no digits give 0):
    // red bits 16-23, green 8-15, blue 0-7, alpha 1. Nothing gives black.
    static ui::Color colorFromHexRGB(const std::optional<std::string>& text);
    // Runs `block`; nothing without one.
    void btnCheckUpdateClicked(ui::Control& sender);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> labelEdition_, labelCurEdition_;
    std::shared_ptr<ui::Button> btnCheckUpdate_;
    std::function<void()> block_;
    bool buttonActive_ = false;
};

class QZLogOutView : public ui::View {
public:
    explicit QZLogOutView(const ui::Rect& frame);
    std::shared_ptr<ui::Label> labelLogOut() const { return labelLogOut_; }
    // Makes the label when it is missing: the view's own frame rectangle,
    // pure red, the log-out text, centred.
    void drawUI();

private:
    std::shared_ptr<ui::Label> labelLogOut_;
};
