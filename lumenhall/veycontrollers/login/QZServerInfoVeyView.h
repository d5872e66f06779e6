#pragma once

// The white strip of the alternative server information page; laid out as
// the plain page's strip (QZServerInfoView). Main thread only.

#include "controllers/login/QZServerInfoView.h"

class QZServerInfoVeyView : public QZServerInfoView {
public:
    using QZServerInfoView::QZServerInfoView;
};
