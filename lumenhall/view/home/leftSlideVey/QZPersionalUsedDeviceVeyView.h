#pragma once

// The alternative side panel's used-device list on the translucent card: a
// row per device record (icon, "device", "time"), the first in full white,
// the others dimmed. Row i's icon, name and time carry the tags 3000 + i,
// 2000 + i and 1000 + i; rows from the third on are built hidden, and the
// panel shows them by tag when the section unfolds. Main thread only.

#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "view/base/QZRYNBaseView.h"

class QZPersionalUsedDeviceVeyView : public QZRYNBaseView {
public:
    static std::shared_ptr<QZPersionalUsedDeviceVeyView> initWithFrame(const ui::Rect& frame);
    explicit QZPersionalUsedDeviceVeyView(const ui::Rect& frame = {});

    bool isShowAllMess() const { return isShowAllMess_; }
    // Every record gets a row (YES) or at most two (NO); set it before building.
    void setIsShowAllMess(bool showAll) { isShowAllMess_ = showAll; }

    // Builds the rows by constraints; no list builds three empty rows.
    void createTheInterfaceOfUsedDeviceViewConstraintWith(const std::optional<foundation::Value::Array>& list);
    // Builds the rows by fixed frames, untagged, nothing hidden.
    void createTheInterfaceOfUsedDeviceViewWith(const std::optional<foundation::Value::Array>& list);

    // The number of rows either builder makes for the list.
    std::size_t rowCountFor(const std::optional<foundation::Value::Array>& list) const;

private:
    bool isShowAllMess_ = false;
};
