#pragma once

// Page dots: number of pages, the current one. A tap right (left) of the
// centre moves one page on (back) and sends value-changed.

#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    explicit PageControl(const Rect& frame = {});

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return current_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool h) { hidesForSingle_ = h; }
    std::optional<Color> pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { dotTint_ = c; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = c; }
    Size sizeForNumberOfPages(long pages) const { return {pages > 0 ? 16.0 * pages - 9 + 16 : 0, 37}; }

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }
    void describe(std::vector<std::string>& out) const override;

private:
    long pages_ = 0, current_ = 0;
    bool hidesForSingle_ = false;
    std::optional<Color> dotTint_, currentTint_;
};

}  // namespace ui
