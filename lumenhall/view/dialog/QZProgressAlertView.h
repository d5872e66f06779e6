#pragma once

// A view with the tip text of an update and a progress bar below it; laid out
// on every layout pass. Main thread only.

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

class QZProgressAlertView : public ui::View {
public:
    explicit QZProgressAlertView(const ui::Rect& frame = {});

    // Made on first access.
    std::shared_ptr<ui::Label> labelTip();
    void setLabelTip(std::shared_ptr<ui::Label> label) { labelTip_ = std::move(label); }
    std::shared_ptr<ui::ProgressView> progressView();
    void setProgressView(std::shared_ptr<ui::ProgressView> view) { progressView_ = std::move(view); }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::ProgressView> progressView_;
};
