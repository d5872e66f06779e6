#pragma once

// The application tile of the icon grids: a square icon loaded from an
// address (the bundle image "app默认图标" until it arrives, and when it
// cannot), the application's name under it, an endless shake under the
// layer key "shake" while the grid is in edit mode, and a long press and a
// drag handed to the grid's owner through YbButtonDelegate.
//
// A tile made with initWithFrame is a tile; one made with the plain
// constructor has no icon, label or recognisers and stands in the slot of a
// tile being dragged. A tile knows nothing of the application it shows: its
// owner keeps the record of each tile and decides what a tap means.
//
// `isIntersect` is observable by key: observers are told every set (old and
// new value), also one that does not change it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

class YbButton;
class RoundProgressView;
namespace ui {
class GestureRecognizer;
class Label;
class URLImageView;
}  // namespace ui

// The grid's owner. A tile calls a message only when respondsTo says the
// delegate answers it; one that does not is skipped without error.
class YbButtonDelegate {
public:
    enum class Message { DeleteButton, DidLongPress, DidPan };
    virtual ~YbButtonDelegate() = default;
    virtual bool respondsTo(Message) const { return false; }
    // The user asked to delete this tile.
    virtual void deleteButton(YbButton&) {}
    // A long press on a tile that is not editing, every state of it.
    virtual void buttonDidLongPress(YbButton&, ui::GestureRecognizer&) {}
    // A drag of a tile that is editing, every state of it.
    virtual void buttonDidPan(YbButton&, ui::GestureRecognizer&) {}
};

class YbButton : public ui::Button {
public:
    using Observer = std::function<void(YbButton&, bool oldValue, bool newValue)>;

    // The shake: "transform.rotation" through −2°, +2°, −2° in 0.25 s, for ever.
    static constexpr const char* kShakeKey = "shake";
    static constexpr double kShakeAngle = 0.03490658503988659;
    static constexpr double kShakeRepeatCount = 3.4028234663852886e+38;

    // The placeholder: no icon, label or recognisers.
    YbButton() = default;
    explicit YbButton(const ui::Rect& frame) : ui::Button(frame) {}

    // A tile of `frame` (w × h): the icon (0, 0, w, w) from `urlString`
    // (through the shared image downloader with its shared headers; an empty
    // or unusable address, or a failed load, keeps the placeholder), the
    // title in a label (−5, w + 7, w + 10, h − w − 7), the long-press and pan
    // recognisers. `fId` is the icon's file identifier. The accessibility
    // label is the title.
    static std::shared_ptr<YbButton> initWithFrame(const ui::Rect& frame, const std::string& urlString,
                                                   const std::string& title, const std::string& fId);

    bool isIntersect() const { return isIntersect_; }
    void setIsIntersect(bool v);
    bool isEditing() const { return isEditing_; }
    // YES starts (or restarts) the shake, NO removes it. While editing the
    // long-press recogniser is off, so that a touch that rests goes to the pan.
    void setIsEditing(bool v);
    bool isSelect() const { return isSelect_; }
    void setIsSelect(bool v) { isSelect_ = v; }
    const std::shared_ptr<ui::Button>& deleteBtn() const { return deleteBtn_; }
    void setDeleteBtn(std::shared_ptr<ui::Button> b) { deleteBtn_ = std::move(b); }
    const std::shared_ptr<RoundProgressView>& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<RoundProgressView> v) { progressView_ = std::move(v); }
    const std::shared_ptr<ui::URLImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<ui::Label>& noteLabel() const { return noteLabel_; }
    std::shared_ptr<YbButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<YbButtonDelegate> d) { delegate_ = std::move(d); }

    // Adds the shake to the layer under "shake", replacing a running one.
    void shaking();
    // Targets of the two recognisers.
    void longPress(ui::GestureRecognizer& recognizer);
    void pan(ui::GestureRecognizer& recognizer);
    // The delete action: tells the delegate, then isSelect becomes NO; both
    // only when the delegate answers deleteButton.
    void deleteBtnClick(ui::Object* sender = nullptr);

    // Observation of a key by an owner; only "isIntersect" is observable.
    void addObserver(const void* owner, const std::string& keyPath, Observer observer);
    void removeObserver(const void* owner, const std::string& keyPath);
    std::size_t observerCount() const { return observers_.size(); }

private:
    struct Entry {
        const void* owner;
        Observer observer;
    };
    bool isIntersect_ = false;
    bool isEditing_ = false;
    bool isSelect_ = false;
    std::shared_ptr<ui::Button> deleteBtn_;
    std::shared_ptr<RoundProgressView> progressView_;
    std::shared_ptr<ui::URLImageView> iconImageView_;
    std::shared_ptr<ui::Label> noteLabel_;
    std::vector<Entry> observers_;
    std::weak_ptr<YbButtonDelegate> delegate_;
    std::shared_ptr<ui::GestureRecognizer> longPress_;
};
