#pragma once

// The side panel's used-devices list: one pooled row per device record, 16
// high, 25 apart (the first 25 from the top). The first record is this
// device. Rows beyond the list's height are clipped; rows are never removed.
// Main thread only.

#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "view/base/QZRYNBaseView.h"

class QZDeviceMessageView;

class QZPersionalUsedDeviceView : public QZRYNBaseView {
public:
    static std::shared_ptr<QZPersionalUsedDeviceView> create();
    QZPersionalUsedDeviceView();

    const foundation::Value::Array& messages() const { return messages_; }
    void setMessages(const foundation::Value::Array& messages);
    const std::vector<std::shared_ptr<QZDeviceMessageView>>& msgViews() const { return msgViews_; }

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<QZDeviceMessageView>> msgViews_;
    foundation::Value::Array messages_;
};
