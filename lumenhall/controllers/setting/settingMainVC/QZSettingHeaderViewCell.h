#pragma once

// The profile header row of the settings list, a divided-line cell. The live
// settings list shows it 0 points high with its content hidden, so for now it
// holds nothing of its own; its avatar and texts come with the profile header.
// Main thread only.

#include <memory>

#include "view/QZSmallViews.h"

namespace ui {
class TableView;
}

class QZSettingHeaderViewCell : public QZDividedLineTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZSettingHeaderViewCell";

    // A cell waiting for reuse under the class name, else a new one.
    static std::shared_ptr<QZSettingHeaderViewCell> cellWithTableView(ui::TableView& table);
    using QZDividedLineTableViewCell::QZDividedLineTableViewCell;
};
