#pragma once

// Least forms of the two first-use guides of the home screen, so that the
// home screen can show them: the app-center guide (`show`) and the
// recommended-application guide (`show:iconCenterY:`). Each tells its
// delegate when it was dismissed. Main thread.

#include <memory>
#include <string>

#include "platform/ui/View.h"

class QZTeachAppCenterView;
class QZTeachRcmdAppView;

class QZTeachAppCenterViewDelegate {
public:
    virtual ~QZTeachAppCenterViewDelegate() = default;
    virtual void appCenterTeachViewFinishedShowing(QZTeachAppCenterView& view) = 0;
};

class QZTeachRcmdAppViewDelegate {
public:
    virtual ~QZTeachRcmdAppViewDelegate() = default;
    virtual void teachRcmdAppViewFinishedShowing(QZTeachRcmdAppView& view) = 0;
};

// Shown on the key window until tapped; the tap removes it and tells the delegate.
class QZTeachAppCenterView : public ui::View {
public:
    void setDelegate(std::weak_ptr<QZTeachAppCenterViewDelegate> d) { delegate_ = std::move(d); }
    void show();
    void dismiss();

private:
    std::weak_ptr<QZTeachAppCenterViewDelegate> delegate_;
};

class QZTeachRcmdAppView : public ui::View {
public:
    void setDelegate(std::weak_ptr<QZTeachRcmdAppViewDelegate> d) { delegate_ = std::move(d); }
    void show(const std::string& iconFid, double iconCenterY);
    void dismiss();
    const std::string& iconFid() const { return iconFid_; }
    double iconCenterY() const { return iconCenterY_; }

private:
    std::weak_ptr<QZTeachRcmdAppViewDelegate> delegate_;
    std::string iconFid_;
    double iconCenterY_ = 0;
};
