#pragma once

// The application's pull-to-refresh header and load-more footer: the
// toolkit's views with the texts of the string table "languageSwitch".
// The list screens attach them to their tables. Main thread only.

#include <memory>

#include "platform/ui/RefreshControl.h"

namespace qzrefresh {

// Gives the view the localised lines of its three states.
void applyTexts(ui::RefreshHeader& header);
void applyTexts(ui::RefreshFooter& footer);

// A header or footer (V: ui::RefreshHeader or ui::RefreshFooter) on the
// scroll view with its texts; the action runs on the receiver, held weakly.
template <class V, class T>
std::shared_ptr<V> attach(const std::shared_ptr<ui::ScrollView>& scrollView, const std::shared_ptr<T>& receiver,
                          void (T::*action)()) {
    auto view = V::attach(scrollView);
    applyTexts(*view);
    view->setRefreshingTarget(receiver, action);
    return view;
}

}  // namespace qzrefresh
