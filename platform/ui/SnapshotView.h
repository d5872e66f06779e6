#pragma once

// A view that shows a picture of another view as it looks now (its subtree
// drawn at the screen's scale), to stand in for it while it changes: the
// picture stays as taken. Its frame is the source's bounds at the origin.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"

namespace ui {

class SnapshotView : public ImageView {
public:
    // The picture of `source`. `afterScreenUpdates` lays the source out first
    // (a picture is always of the laid-out view here, so both draw the same).
    // A view without size gives an empty snapshot of its frame's size.
    static std::shared_ptr<SnapshotView> of(View& source, bool afterScreenUpdates);

    // The class name of the view that was pictured.
    const std::string& sourceClassName() const { return sourceClassName_; }
    void describe(std::vector<std::string>& out) const override;

private:
    std::string sourceClassName_;
};

}  // namespace ui
