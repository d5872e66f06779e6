#pragma once

// Small views shared by several screens: the round count badge, the tab
// button of the app-center tab bars, the table cell with divider lines, the
// page-loading line of web screens and a plain custom navigation bar. All lay
// themselves out with constraints; they are made through their create
// functions (the constraints need the view to be shared already).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// A round badge: the text, white and centred, on a disc of `color`; hidden while it has no text.
class QZBadgeLabel : public ui::Label {
public:
    explicit QZBadgeLabel(const ui::Rect& frame = {});
    // Hidden for nothing or the empty text, shown otherwise.
    void setText(std::optional<std::string> text);
    const std::optional<ui::Color>& color() const { return color_; }
    void setColor(std::optional<ui::Color> c) { color_ = c; }
    void draw(const ui::Rect& rect) override;

private:
    std::optional<ui::Color> color_ = ui::Color::red();
};

class QZTabBarButton : public ui::Button {
public:
    // Where the image sits relative to the title.
    enum Position : std::uint64_t { ImageAbove = 0, ImageLeft = 1, ImageBelow = 2, ImageRight = 3 };

    static std::shared_ptr<QZTabBarButton> buttonWithImagePosition(std::uint64_t position);
    QZTabBarButton();

    std::uint64_t position() const { return position_; }
    // Stores the position only; the layout made at creation stays.
    void setPosition(std::uint64_t p) { position_ = p; }

    using ui::Button::setImage;
    using ui::Button::setTitle;
    using ui::Button::setTitleColor;
    const std::shared_ptr<ui::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<ui::Image> image);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::optional<ui::Color>& titleColor() const { return titleColor_; }
    void setTitleColor(ui::Color color);
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    // On the first call adds the badge (15 by 15) and lays it out; then sets its text.
    void setBadgeValue(std::optional<std::string> value);

    std::shared_ptr<ui::ImageView> qzImageView();
    std::shared_ptr<ui::Label> qzLabel();
    std::shared_ptr<QZBadgeLabel> badgeLabel();

private:
    void qz_buttonConstraints(std::uint64_t position);
    void layoutBadge();

    std::uint64_t position_ = 0;
    std::shared_ptr<ui::Image> image_;
    std::string title_;
    std::optional<ui::Color> titleColor_;
    std::optional<std::string> badgeValue_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<QZBadgeLabel> badge_;
    bool badgeAdded_ = false;
};

class QZDividedLineTableViewCell : public ui::TableViewCell {
public:
    static std::shared_ptr<QZDividedLineTableViewCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                              std::string reuseIdentifier = {});
    using ui::TableViewCell::TableViewCell;

    std::uint64_t lineType() const { return lineType_; }
    // 1: both lines, the lower one inset 15; 2: the lower one inset 15; 3: the lower one
    // full width; 4: both lines full width; other: no lines. Replaces the earlier type.
    void setLineType(std::uint64_t type);
    std::shared_ptr<ui::View> topLine();
    std::shared_ptr<ui::View> bottomLine();

private:
    void qz_dividedLineConstraints();
    void applyLines(double topHeight, double bottomInset, double bottomHeight);

    std::uint64_t lineType_ = 0;
    std::shared_ptr<ui::View> topLine_, bottomLine_;
};

// The loading line: grows towards 200 points short of its parent's right edge
// while a page loads, runs to the edge and hides when it has loaded.
class QZWebViewProgressLine : public ui::View {
public:
    static std::shared_ptr<QZWebViewProgressLine> create(const ui::Rect& frame = {});
    explicit QZWebViewProgressLine(const ui::Rect& frame = {});

    const std::optional<ui::Color>& lineColor() const { return lineColor_; }
    void setLineColor(ui::Color c);
    void startLoadingAnimation();
    void endLoadingAnimation();

private:
    void setRightInset(double inset, double duration, ui::View::Completion completion = {});

    std::optional<ui::Color> lineColor_;
};

class QRNavigationBar : public ui::View {
public:
    static constexpr long kTitleTag = 998;
    static std::shared_ptr<QRNavigationBar> initWithTitle(const std::optional<std::string>& title,
                                                          const std::shared_ptr<ui::View>& leftView,
                                                          const std::shared_ptr<ui::View>& rightView);
    static std::shared_ptr<QRNavigationBar> initWithCentreView(const std::shared_ptr<ui::View>& centreView,
                                                               const std::shared_ptr<ui::View>& leftView,
                                                               const std::shared_ptr<ui::View>& rightView);
    QRNavigationBar();
    // Set the text colour, or the text, of the child with the title tag (when there is one).
    void titleColor(ui::Color color);
    void title(const std::string& text);

private:
    std::shared_ptr<ui::Label> titleLabel();
};
