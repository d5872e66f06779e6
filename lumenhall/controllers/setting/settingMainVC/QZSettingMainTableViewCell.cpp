/*
 * Describes the main settings list as a table of sections, plus one view factory for each kind of
 * row. Each section has a row kind and an identifier; a navigation row also has a caption key and
 * the registered name of the screen it opens. A cell keeps at most one view of each kind. The view
 * is built on the first cellConfig for that kind and shown again afterwards, and the version
 * button reaches the cell's blockCell_ through a block that is set on each configuration.
 */
#include "controllers/setting/settingMainVC/QZSettingMainTableViewCell.h"

#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "utility/language/QZLanguageUtil.h"

// Gives null for a negative or past-the-end index, so callers need no bounds check of their own.
const QZSettingMainSection* QZSettingMainRows::section(long index) const {
    return index >= 0 && index < static_cast<long>(sections.size()) ? &sections[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

long QZSettingMainRows::sectionOf(QZSettingMainRowKind kind) const {
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].kind == kind) return static_cast<long>(i);
    return -1;
}

const QZSettingMainRows& QZSettingMainTableViewCell::plainRows() {
    using Kind = QZSettingMainRowKind;
    // Built once, on the first call. The order fixes the sections: header 0, navigation rows 1 to
    // 4, version 5, log out 6.
    static const QZSettingMainRows rows{
        {
            {Kind::Header, "headerRow"},
            {Kind::Navigation, "accountRow", "QZAccountAndSafeViewController_view_title", "QZAccountAndSafeViewController"},
            {Kind::Navigation, "languageRow", "QZSetLanguageSwitchViewController_title",
             "QZSetLanguageSwitchViewController"},
            {Kind::Navigation, "downloadRow", "QZSettingMainViewController_getQACode_navgation_title",
             "QZGetQACodeViewController"},
            {Kind::Navigation, "supportRow", "QZSettingMainViewController_support", "QZSupportViewController"},
            {Kind::Edition, "versionRow"},
            {Kind::LogOut, "logOutRow"},
        },
        [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZsettingHeaderView>(f, m); },
        [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZSettingCellView>(f, m); },
        [](const ui::Rect& f, const QZSettingMainModel& m) { return std::make_shared<QZEditionCellView>(f, m); },
        [](const ui::Rect& f) { return std::make_shared<QZLogOutView>(f); },
    };
    return rows;
}

QZSettingMainTableViewCell::QZSettingMainTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                                       const QZSettingMainRows& rows)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), rows_(rows) {}

void QZSettingMainTableViewCell::cellConfig(const ui::Rect& frame, const QZSettingMainModel& model,
                                            const ui::IndexPath& index) {
    const auto* section = rows_.section(index.section);
    if (!section) return;
    configuredSection_ = index.section;
    std::shared_ptr<ui::View> shown;
    switch (section->kind) {
        case QZSettingMainRowKind::Header:
            if (!headerView_) headerView_ = rows_.makeHeader(frame, model);
            shown = headerView_;
            break;
        case QZSettingMainRowKind::Navigation:
            // On reuse the existing view is shown again with its old content, and the model passed
            // this time is ignored.
            if (!cellView_) {
                cellView_ = rows_.makeCell(frame, model);
                // The localized caption replaces any plist cellLabel; a section without a caption
                // key looks up an empty key.
                cellView_->cellLabel()->setText(QZLocalizedString(section->captionKey ? section->captionKey : ""));
            }
            shown = cellView_;
            break;
        case QZSettingMainRowKind::Edition: {
            if (!editionView_) {
                editionView_ = rows_.makeEdition(frame, model);
                // Wired at once, because make_shared has just given the view the shared owner that
                // connectButton needs.
                editionView_->connectButton();
                editionView_->btnCheckUpdate()->setAccessibilityIdentifier("checkUpdateButton");
            }
            // The capture is weak because the cell owns the edition view, which owns this block,
            // so a strong pointer would keep the cell alive. blockCell_ is read at tap time, so a
            // value set after cellConfig still takes effect.
            std::weak_ptr<QZSettingMainTableViewCell> weak = sharedAs<QZSettingMainTableViewCell>();
            editionView_->setBlock([weak] {
                auto self = weak.lock();
                if (!self || !self->blockCell_) return;
                auto run = self->blockCell_;
                run();
            });
            shown = editionView_;
            break;
        }
        case QZSettingMainRowKind::LogOut:
            if (!logOutView_) logOutView_ = rows_.makeLogOut(frame);
            shown = logOutView_;
            break;
    }
    if (shown) contentView()->addSubview(shown);
}
