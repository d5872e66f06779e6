/*
 * Answers a page's text and drawing through its page process. The text is fetched once and cached;
 * after any failure the text reads empty and draw returns false.
 */
#include "platform/ui/HtmlPage.h"

#include "platform/ui/GraphicsImpl.h"
#include "platform/ui/PageProcess.h"

namespace ui {

HtmlPage::HtmlPage(std::string html, std::string address, std::size_t wholeBytes)
    : address_(address), process_(std::make_unique<PageProcess>(std::move(html), std::move(address), wholeBytes)) {}

HtmlPage::~HtmlPage() = default;

const std::string& HtmlPage::text() {
    if (!textDone_) {
        textDone_ = true;
        text_ = process_->text();
    }
    // Checked on each call, so text cached before a later failed draw is emptied.
    if (process_->failed()) text_.clear();
    return text_;
}

bool HtmlPage::draw(GraphicsContext& context, const Rect& rect) {
    if (process_->failed()) return false;
    if (rect.width() <= 0 || rect.height() <= 0) return true;
    const bool drawn = process_->draw(context.impl()->cr, rect);
    if (process_->failed()) text_.clear();
    return drawn;
}

}  // namespace ui
