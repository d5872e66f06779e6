/*
 * Sets the localised idle, pulling and refreshing titles on the toolkit's header and footer. The
 * attach template calls these on each view it creates, before it connects the refresh action.
 */
#include "view/QZRefreshViews.h"

#include "utility/language/QZLanguageUtil.h"

namespace qzrefresh {

void applyTexts(ui::RefreshHeader& header) {
    header.setTitle(QZLocalizedString("QZRefreshHeader_idle_text"), ui::RefreshState::Idle);
    header.setTitle(QZLocalizedString("QZRefreshHeader_pulling_text"), ui::RefreshState::Pulling);
    header.setTitle(QZLocalizedString("QZRefreshHeader_refreshing_text"), ui::RefreshState::Refreshing);
}

void applyTexts(ui::RefreshFooter& footer) {
    footer.setTitle(QZLocalizedString("QZRefreshFooter_idle_text"), ui::RefreshState::Idle);
    footer.setTitle(QZLocalizedString("QZRefreshFooter_pulling_text"), ui::RefreshState::Pulling);
    footer.setTitle(QZLocalizedString("QZRefreshFooter_refreshing_text"), ui::RefreshState::Refreshing);
}

}  // namespace qzrefresh
