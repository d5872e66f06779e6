#include "controllers/setting/settingMainVC/QZSettingHeaderViewCell.h"

#include "platform/ui/TableView.h"

std::shared_ptr<QZSettingHeaderViewCell> QZSettingHeaderViewCell::cellWithTableView(ui::TableView& table) {
    if (auto reused = std::dynamic_pointer_cast<QZSettingHeaderViewCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    auto cell = std::make_shared<QZSettingHeaderViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    return cell;
}
