#pragma once

// A stand-alone editor of columns: a white view with a grid of YbButton
// tiles (68 × 90 points, four columns, the first row at y 55), a header
// strip (" 切换栏目" and the toggle "排序删除" / "完成") and a footer strip
// (" 点击添加更多栏目") under the grid, both built only when the owner asks.
// In edit mode (the toggle, or a long press on a tile) the tiles shake, the
// footer hides, and a tile can be dragged: each tile the finger enters swaps
// places with the empty slot (the drag and swap of YbTileDrag, which the
// alternative home's grid shares). A tile asked to be deleted leaves the
// grid. Every tile shows "安全邮箱" whatever the titles say.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controllers/home/YbButton.h"
#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

class YbView : public ui::View, public YbButtonDelegate {
public:
    static constexpr double kTileWidth = 68;
    static constexpr double kTileHeight = 90;
    static constexpr double kFirstRowY = 55;
    static constexpr const char* kSortTitle = "排序删除";
    static constexpr const char* kDoneTitle = "完成";

    // The view with one tile per title (white, four columns).
    static std::shared_ptr<YbView> initWithFrame(const ui::Rect& frame, std::vector<std::string> titlesArray);
    explicit YbView(const ui::Rect& frame) : ui::View(frame) {}
    ~YbView() override;

    void setupTopView();
    void setupBottomView();
    // The lower edge of the last tile; 0 without tiles.
    double getBottomViewY() const;
    // Creates `count` tiles at the grid positions 0, 1, 2 …
    void adjustOfListNum(long columns, std::size_t count);
    // Moves every view to the grid position of its index.
    void adjustOfListNum(long columns, const std::vector<std::shared_ptr<ui::View>>& views);
    void deleteAndCompletionBtnClick(ui::Button& sender);
    void allBtnIsEditing(bool editing);
    // A tap on a tile: nothing.
    void addBtnClick(YbButton& tile);
    // In 0.5 seconds: the views into their grid positions, the footer under the grid.
    void reloadData(const std::vector<std::shared_ptr<ui::View>>& views);
    void reloadData(const std::vector<std::shared_ptr<ui::View>>& views, std::function<void(bool)> completion);
    // YES hides the last visible background view, NO shows the first hidden one.
    void isHideBtnBg(bool hide);

    // YbButtonDelegate
    bool respondsTo(Message) const override { return true; }
    void deleteButton(YbButton& tile) override;
    void buttonDidLongPress(YbButton& tile, ui::GestureRecognizer& recognizer) override;
    void buttonDidPan(YbButton& tile, ui::GestureRecognizer& recognizer) override;
    // "isIntersect" of a tile (`object`) set: YES swaps it with the empty slot.
    void observeValueForKeyPath(const std::string& keyPath, const void* object, const foundation::Value& newValue);

    std::vector<std::shared_ptr<YbButton>>& selectedbtnArray() { return selectedbtnArray_; }
    std::vector<std::shared_ptr<ui::View>>& unSelectedBtnArray() { return unSelectedBtnArray_; }
    std::vector<std::shared_ptr<ui::View>>& btnBgArray() { return btnBgArray_; }
    const std::shared_ptr<YbButton>& blankBtn();
    const std::vector<std::string>& titlesArray() const { return titlesArray_; }
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::Button>& deleteBtn() const { return deleteBtn_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }

private:
    std::vector<std::shared_ptr<ui::View>> tileViews() const;
    // The frame of grid position i with the view's current width.
    ui::Rect gridFrame(long columns, std::size_t i) const;

    std::vector<std::shared_ptr<YbButton>> selectedbtnArray_;
    std::vector<std::shared_ptr<ui::View>> unSelectedBtnArray_;
    std::vector<std::shared_ptr<ui::View>> btnBgArray_;
    std::shared_ptr<YbButton> blankBtn_;
    std::vector<std::string> titlesArray_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::Button> deleteBtn_;
    std::shared_ptr<ui::View> bottomView_;
};
