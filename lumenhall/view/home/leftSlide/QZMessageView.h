#pragma once

// One row of the side panel's message list: a blue dot and the time on top,
// the message below, an arrow on the right. A tap on a row whose arrow shows
// posts "QZMessageViewDidClickNotification" with the row's record as the
// object (the record's JSON dictionary, from which the observer rebuilds it).
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace ui

class QZModelAppCommonInfo;

class QZMessageView : public ui::View {
public:
    static constexpr const char* kDidClickNotification = "QZMessageViewDidClickNotification";

    static std::shared_ptr<QZMessageView> create();
    QZMessageView();

    const std::shared_ptr<ui::TapGestureRecognizer>& tap() const { return tap_; }
    const std::shared_ptr<QZModelAppCommonInfo>& model() const { return model_; }
    void setModel(std::shared_ptr<QZModelAppCommonInfo> model) { model_ = std::move(model); }
    std::shared_ptr<ui::View> icon() const { return icon_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ui::ImageView> arrow() const { return arrow_.lock(); }

    // nullopt time: no dot, and the message starts 25 from the leading edge.
    void setUpWithTime(const std::optional<std::string>& time, const std::optional<std::string>& message,
                       bool hideArrow);
    // The tap's action.
    void click();

    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<QZModelAppCommonInfo> model_;
    std::weak_ptr<ui::View> icon_;
    std::weak_ptr<ui::Label> timeLabel_, messageLabel_;
    std::weak_ptr<ui::ImageView> arrow_;
    bool hasTime_ = false;
};
