#pragma once

// The icon panel of a policy row: a translucent area rounded by 15 points
// holding one 40-point application icon per file identifier, five to a row,
// each downloaded from the file server. Its height rule ends 18 points below
// the last icon. Main thread only.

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

    // One icon view per identifier; none for an empty list.
    void createTheInterfaceOfPolicyDisplayNameView();
    // The horizontal distance between icon columns on a screen `screenWidth` wide.
    static double columnPitch(double screenWidth) { return (screenWidth - 260) / 4 + 40; }

    void layoutSubviews() override;

private:
    std::vector<std::string> btnImageArray_;
    bool isShowAll_ = false;
};
