#pragma once
// The card behind the policy rows of the alternative side panel: the base
// view's translucent background, rounded at the bottom, and nothing more.

#include "view/base/QZRYNBaseView.h"

class QZPolicyContentView : public QZRYNBaseView {
public:
    using QZRYNBaseView::QZRYNBaseView;
};
