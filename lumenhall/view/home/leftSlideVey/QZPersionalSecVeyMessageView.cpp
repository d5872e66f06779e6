/*
 * Lays out the security messages as rows of a purple dot and a two-line label, or a single praise
 * line when there is none, and computes the height each case needs. Label widths come from the
 * current bounds, so the frame must be set before building.
 */
#include "view/home/leftSlideVey/QZPersionalSecVeyMessageView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "view/home/leftSlide/QZSlideStyle.h"

namespace {
const char* const kPraise = "亲,您没有违规操作,给你点个赞!";

ui::Color dotPurple() { return ui::Color::rgb(199, 119, 218); }

std::shared_ptr<ui::View> makeDot(const ui::Rect& frame) {
    auto dot = std::make_shared<ui::View>(frame);
    dot->setBackgroundColor(dotPurple());
    dot->layer()->setCornerRadius(frame.height() / 2);
    dot->setClipsToBounds(true);
    return dot;
}
}  // namespace

QZPersionalSecVeyMessageView::QZPersionalSecVeyMessageView(const ui::Rect& frame) : QZRYNBaseView(frame) {}

std::shared_ptr<QZPersionalSecVeyMessageView> QZPersionalSecVeyMessageView::initWithFrame(const ui::Rect& frame) {
    return std::make_shared<QZPersionalSecVeyMessageView>(frame);
}

void QZPersionalSecVeyMessageView::createTheInterfaceOfSecMessageView() {
    const double w = bounds().width();
    // 37.5 for the label's left edge plus a 30-point right margin, floored at zero.
    const double textWidth = std::max(0.0, w - 67.5);
    if (!allDataArray_ || allDataArray_->empty()) {
        auto dot = makeDot({20, 27.5, 9, 9});
        dot->setTag(600);
        addSubview(dot);
        auto text = qzslide::label(13, ui::Color::white());
        text->setFrame({37.5, 25.5, textWidth, 13});
        text->setText(kPraise);
        text->setTag(100);
        addSubview(text);
        return;
    }
    const std::size_t n = allDataArray_->size();
    // Three or more messages show three rows unless isShowAll_ is set; two or fewer always show
    // all.
    const std::size_t rows = n <= 2 || isShowAll_ ? n : std::min<std::size_t>(n, 3);
    for (std::size_t i = 0; i < rows; ++i) {
        const bool folded = i >= 3;
        const long tag = static_cast<long>(i);
        // Rows step 37.5 points: row 1's dot sits at y 52.5 and its label at 40.5, so the 33-point
        // label centres on the dot at 57.
        auto dot = makeDot({20, 15 + 37.5 * static_cast<double>(i), 9, 9});
        dot->setTag(600 + tag);
        dot->setHidden(folded);
        addSubview(dot);
        auto text = qzslide::label(12, ui::Color::white());
        text->setFrame({37.5, dot->frame().y() - 12, textWidth, 33});
        text->setText((*allDataArray_)[i]);
        text->setNumberOfLines(2);
        text->setTag(100 + tag);
        text->setHidden(folded);
        addSubview(text);
    }
}

double QZPersionalSecVeyMessageView::judgeTheHeighOfRowWith(const Messages& messages) const {
    const std::size_t n = messages ? messages->size() : 0;
    if (n == 0) return 50;
    // Two messages give (110 + 65) / 2 = 87.5; three give 115, the same as the folded height
    // below; five in full give (275 + 70) / 2 = 172.5.
    if (n <= 3 || isShowAll_) return (55 * static_cast<double>(n) + (n <= 3 ? 65 : 70)) / 2;
    return 115;
}
