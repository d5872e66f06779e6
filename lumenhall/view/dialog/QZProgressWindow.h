#pragma once

// The shared progress window of downloads (the skin package): a dimmed
// backdrop over the whole screen with a white box holding a tip text and a
// progress bar. The caller sets the progress on progressView. Main thread only.

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"

class QZProgressWindow : public ui::Window {
public:
    // The one window, made on first use with the main screen's bounds; hidden
    // until shown. Its tip text is read then, in the language of that moment.
    static std::shared_ptr<QZProgressWindow> sharedInstance();
    explicit QZProgressWindow(const ui::Rect& frame);

    // Makes it the key window and visible.
    void show();
    // Hides it; the key role goes to the topmost window still visible.
    void removeWindow();

    const std::shared_ptr<ui::Label>& labelTip() const { return labelTip_; }
    void setLabelTip(std::shared_ptr<ui::Label> label) { labelTip_ = std::move(label); }
    const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<ui::ProgressView> view) { progressView_ = std::move(view); }

private:
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::ProgressView> progressView_;
};
