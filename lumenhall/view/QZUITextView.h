#pragma once

// A multi-line text view that shows a placeholder while it is empty. It
// redraws whenever any text view's text changes.

#include <memory>
#include <string>

#include "platform/ui/TextView.h"

class QZUITextView : public ui::TextView {
public:
    // Makes a view with the defaults (system font 13, grey) that observes text changes.
    static std::shared_ptr<QZUITextView> create(const ui::Rect& frame = {});
    explicit QZUITextView(const ui::Rect& frame = {});
    ~QZUITextView() override;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    const ui::Font& placeholderFont() const { return placeholderFont_; }
    void setPlaceholderFont(ui::Font f);
    const ui::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(ui::Color c);

    // Whether draw() shows the placeholder now (the text is empty).
    bool showsPlaceholder() const { return text().empty(); }
    // Where the placeholder is drawn: x 4, y 7, the bounds' size.
    ui::Rect placeholderRect() const { return {4, 7, bounds().width(), bounds().height()}; }

    void draw(const ui::Rect& rect) override;
    void didMoveToSuperview() override;
    void awakeFromNib() override;

private:
    void observeTextChanges();
    void textChange();

    std::string placeholder_;
    ui::Font placeholderFont_ = ui::Font::systemFont(13);
    ui::Color placeholderColor_ = ui::Color::gray();
    bool observing_ = false;
};
