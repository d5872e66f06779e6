/*
 * Declares the control's segment API. Per-segment titles, images and enabled flags sit in parallel
 * vectors, and the selection is a signed index.
 */
#pragma once

// Segments side by side, titled or with images; tapping a segment selects it
// and sends value-changed.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class Image;

class SegmentedControl : public Control {
public:
    // Selection value meaning no segment is selected.
    static constexpr long kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});

    std::size_t numberOfSegments() const { return titles_.size(); }
    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    void insertSegment(const std::string& title, std::size_t index);
    void removeSegment(std::size_t index);
    void removeAllSegments();
    std::string titleForSegment(std::size_t index) const;
    void setTitle(const std::string& title, std::size_t index);
    std::shared_ptr<Image> imageForSegment(std::size_t index) const;
    void setImage(std::shared_ptr<Image> image, std::size_t index);
    bool isEnabledForSegment(std::size_t index) const;
    // Enables one segment; the using-declaration keeps Control's whole-control setEnabled visible
    // beside it.
    void setEnabled(bool enabled, std::size_t index);
    using Control::setEnabled;
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size intrinsicContentSize() const override;
    void describe(std::vector<std::string>& out) const override;

private:
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<Image>> images_;
    // A disabled segment ignores taps even while the control itself is enabled.
    std::vector<bool> enabled_;
    long selected_ = kNoSegment;
    // When set, a tap sends value-changed with that segment selected, then the selection returns
    // to kNoSegment.
    bool momentary_ = false;
};

}  // namespace ui
