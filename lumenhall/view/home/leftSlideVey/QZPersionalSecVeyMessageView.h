#pragma once

// The alternative side panel's message list on the translucent card: a
// purple dot and up to two lines of white text per message, rows 37.5
// apart, or the praise row when there are none. Row i's dot and text carry
// the tags 600 + i and 100 + i; rows from the fourth on are built hidden,
// and the panel shows them by tag when the section unfolds. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/base/QZRYNBaseView.h"

class QZPersionalSecVeyMessageView : public QZRYNBaseView {
public:
    using Messages = std::optional<std::vector<std::string>>;

    static std::shared_ptr<QZPersionalSecVeyMessageView> initWithFrame(const ui::Rect& frame);
    explicit QZPersionalSecVeyMessageView(const ui::Rect& frame = {});

    const Messages& allDataArray() const { return allDataArray_; }
    void setAllDataArray(Messages messages) { allDataArray_ = std::move(messages); }
    bool isShowAll() const { return isShowAll_; }
    // Every message gets a row (YES) or at most three (NO); set it before building.
    void setIsShowAll(bool showAll) { isShowAll_ = showAll; }

    // Builds the rows from allDataArray at the view's current width.
    void createTheInterfaceOfSecMessageView();
    // The list's height in points for these messages.
    double judgeTheHeighOfRowWith(const Messages& messages) const;

private:
    Messages allDataArray_;
    bool isShowAll_ = false;
};
