/*
 * Keeps one QZDeviceMessageView per device record, creating rows only when the list grows and
 * never removing any; rows past the current count keep what they last showed. setMessages fills
 * each current row and marks only the first as normal. Layout stretches rows to the width without
 * moving them.
 */
#include "view/home/leftSlide/QZPersionalUsedDeviceView.h"

#include "view/home/leftSlide/QZDeviceMessageView.h"

QZPersionalUsedDeviceView::QZPersionalUsedDeviceView() { setClipsToBounds(true); }

std::shared_ptr<QZPersionalUsedDeviceView> QZPersionalUsedDeviceView::create() {
    return std::make_shared<QZPersionalUsedDeviceView>();
}

void QZPersionalUsedDeviceView::setMessages(const foundation::Value::Array& messages) {
    messages_ = messages;
    while (msgViews_.size() < messages_.size()) {
        const double i = static_cast<double>(msgViews_.size());
        auto row = QZDeviceMessageView::create();
        // Row i sits at 16i + 25(i + 1): rows 0, 1, 2 at y 25, 66, 107.
        row->setFrame({0, i * 16 + (i + 1) * 25, bounds().width(), 16});
        addSubview(row);
        msgViews_.push_back(row);
    }
    for (std::size_t j = 0; j < messages_.size(); ++j) {
        msgViews_[j]->setInfo(messages_[j]);
        msgViews_[j]->setNormal(j == 0);
    }
}

void QZPersionalUsedDeviceView::layoutSubviews() {
    QZRYNBaseView::layoutSubviews();
    const double w = bounds().width();
    for (auto& row : msgViews_) row->setFrame({0, row->frame().y(), w, 16});
}
