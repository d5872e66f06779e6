#pragma once

// One row of the side panel's used-devices list: a device icon, the device
// name and the time. The first row (this device) is white, the others
// dimmed. Main thread only.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QZDeviceMessageView : public ui::View {
public:
    static std::shared_ptr<QZDeviceMessageView> create();
    QZDeviceMessageView();

    bool normal() const { return normal_; }
    // YES: this device's look; NO: dimmed.
    void setNormal(bool normal);
    const foundation::Value& info() const { return info_; }
    // A device record: "device" in the name label, "time" in the time label.
    void setInfo(const foundation::Value& info);

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::Label> phoneLabel() const { return phoneLabel_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }

    void layoutSubviews() override;

private:
    void build();

    bool normal_ = false;
    foundation::Value info_;
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> phoneLabel_, timeLabel_;
};
