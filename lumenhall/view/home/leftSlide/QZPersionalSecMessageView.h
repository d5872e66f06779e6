#pragma once

// The side panel's message list: one row per update or recommended
// application (a pooled QZMessageView each), or the single no-data row for
// an empty list. Rows stand 25 apart, starting 25 from the top, at the
// heights given by setRowHeights (36 where none is given). Pooled rows
// beyond the current count are hidden. Each fill stores the recommended
// package names it showed ("a;b;c;") as the user's recommended-applications
// string. Main thread only.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "view/base/QZRYNBaseView.h"

class QZMessageView;
class QZModelAppCommonInfo;

class QZPersionalSecMessageView : public QZRYNBaseView {
public:
    // An element of the list: a text (the no-data row), a record, or anything else (a row without texts).
    using Item = std::variant<std::monostate, std::string, std::shared_ptr<QZModelAppCommonInfo>>;

    static std::shared_ptr<QZPersionalSecMessageView> create();
    QZPersionalSecMessageView();

    const std::vector<Item>& allDataArray() const { return allDataArray_; }
    // Builds the rows; an empty list shows the no-data text.
    void setAllDataArray(const std::vector<Item>& items);
    const std::vector<double>& rowHeights() const { return rowHeights_; }
    void setRowHeights(std::vector<double> heights) { rowHeights_ = std::move(heights); }
    const std::vector<std::shared_ptr<QZMessageView>>& msgViews() const { return msgViews_; }

    // The time text of a record's row ("yyyy.MM.dd HH:mm:ss", device time zone).
    std::string timeTextFor(const QZModelAppCommonInfo& record) const;

    void layoutSubviews() override;

private:
    foundation::DateFormatter formatter_{"yyyy.MM.dd HH:mm:ss"};
    std::vector<Item> allDataArray_;
    std::vector<double> rowHeights_;
    std::vector<std::shared_ptr<QZMessageView>> msgViews_;
    struct RowPlace {
        double y = 0, height = 0;
    };
    std::vector<RowPlace> places_;  // of the rows in use
};
