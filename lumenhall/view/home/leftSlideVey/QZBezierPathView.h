#pragma once

// The icon panel of a policy row: a translucent area rounded by 15 points
// holding one 40-point application icon per file identifier, five to a row,
// each downloaded from the file server. The columns follow the panel's own
// width, so a row of five fits whatever width the panel is given. Its height
// rule ends 18 points below the last icon. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class QZBezierPathView : public ui::View {
public:
    QZBezierPathView();

    const std::vector<std::string>& btnImageArray() const { return btnImageArray_; }
    void setBtnImageArray(std::vector<std::string> fids) { btnImageArray_ = std::move(fids); }
    bool isShowAll() const { return isShowAll_; }
    // Every row of icons (YES) or at most two rows, ten icons (NO).
    void setIsShowAll(bool showAll) { isShowAll_ = showAll; }

    // One icon view per identifier; none for an empty list. The icons are
    // placed at each layout of the panel.
    void createTheInterfaceOfPolicyDisplayNameView();
    // The horizontal distance between icon columns in a panel `panelWidth`
    // wide: five columns run from 14 points after its leading edge to 10
    // points before its trailing edge (never negative).
    static double columnPitch(double panelWidth);

    void layoutSubviews() override;

private:
    std::vector<std::string> btnImageArray_;
    bool isShowAll_ = false;
};
