#pragma once

// One application icon of the springboard's pages and dock: the picture (from
// the file server, else the application image named by the package name),
// the name underneath, a badge, the recommend mark and a white veil while the
// application installs. A tap and each phase of a long press go to two
// delegates, held weakly (the springboard, which outlives its icons).
//
// The icon carries the application's name as its accessibility label (dock
// icons hide the name label) and describes itself in dumps by name, tag and
// state (installing, recommended, badge). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
class LongPressGestureRecognizer;
class URLImageView;
class View;
}  // namespace ui

class QZBadgeLabel;
class QZModelAppCommonInfo;
class QZScreenIconView;

// Taps and the start of edit mode. Only pushPageOfLoveIconView is required;
// the others do nothing unless overridden.
class QZScreenIconDelegate {
public:
    virtual ~QZScreenIconDelegate() = default;
    virtual void pushPageOfLoveIconView(QZScreenIconView& icon,
                                        const std::shared_ptr<QZModelAppCommonInfo>& model) = 0;
    virtual void deleteIconOfLoveIconView(QZScreenIconView& icon) {}
    virtual void intoEditingModeOfLoveIconView(QZScreenIconView& icon) {}
    virtual void addIconOfLoveIconView(QZScreenIconView& icon) {}  // no icon sends it
};

// The phases of a long press, each with the recognizer and the icon.
class QZScreenIconLongGestureDelegate {
public:
    virtual ~QZScreenIconLongGestureDelegate() = default;
    virtual void longGestureStateBegin(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) = 0;
    virtual void longGestureStateMove(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) = 0;
    virtual void longGestureStateEnd(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) = 0;
    virtual void longGestureStateCancel(ui::GestureRecognizer& recognizer, QZScreenIconView& icon) = 0;
};

class QZScreenIconView : public ui::Control {
public:
    // Icon kinds (systemAppTag).
    static constexpr std::uint64_t kAppCenterTag = 1, kSettingsTag = 2, kApplicationTag = 4;
    static constexpr double kPictureSide = 60;

    // Builds the subviews and gestures (initWithFrame:, initWithFrame:model:).
    static std::shared_ptr<QZScreenIconView> create(const ui::Rect& frame,
                                                    const std::shared_ptr<QZModelAppCommonInfo>& model = nullptr);
    explicit QZScreenIconView(const ui::Rect& frame = {});

    const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }
    const std::shared_ptr<ui::URLImageView>& iconImageView() const { return iconImageView_; }
    std::shared_ptr<QZBadgeLabel> badgeLabel() const { return badgeLabel_.lock(); }
    // Made on first use.
    std::shared_ptr<ui::View> shadowView();
    std::shared_ptr<ui::ImageView> recommandImageView();
    // Whether the veil / the recommend mark are on the icon now.
    bool isShowingShadowView() const;
    bool isShowingRecommandMark() const;

    void setLoveIconModel(const std::shared_ptr<QZModelAppCommonInfo>& model);
    const std::shared_ptr<QZModelAppCommonInfo>& loveIconModel() const { return loveIconModel_; }

    bool labelHidden() const { return labelHidden_; }
    void setLabelHidden(bool hidden);
    bool isRecommand() const { return isRecommand_; }
    void setIsRecommand(bool recommand);
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    bool isShowFolderFlag() const { return isShowFolderFlag_; }
    void setIsShowFolderFlag(bool flag);
    std::uint64_t badgeNum() const { return badgeNum_; }
    void setBadgeNum(std::uint64_t n);
    std::uint64_t systemAppTag() const { return systemAppTag_; }
    void setSystemAppTag(std::uint64_t tag) { systemAppTag_ = tag; }
    const std::string& bundleID() const { return bundleID_; }
    void setBundleID(std::string id) { bundleID_ = std::move(id); }

    std::weak_ptr<QZScreenIconDelegate> favoriteIconDelegate() const { return favoriteIconDelegate_; }
    void setFavoriteIconDelegate(std::weak_ptr<QZScreenIconDelegate> d) { favoriteIconDelegate_ = std::move(d); }
    std::weak_ptr<QZScreenIconLongGestureDelegate> favoriteIconLongGestureDelegate() const {
        return favoriteIconLongGestureDelegate_;
    }
    void setFavoriteIconLongGestureDelegate(std::weak_ptr<QZScreenIconLongGestureDelegate> d) {
        favoriteIconLongGestureDelegate_ = std::move(d);
    }

    // Actions: touch up inside, the long press, a deletion request.
    void menuButtonAction(ui::Control& sender);
    void longGestureAction(ui::GestureRecognizer& recognizer);
    void delButtonAction(ui::Control& sender);

    // Loads the icon of a file identifier into the view through the image downloader, with the
    // default application icon until it arrives (and after a failure).
    static void loadIconWithFid(ui::URLImageView& view, const std::string& iconFid);

    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    void buildSubviews();
    bool modelIsInstalling() const;

    std::shared_ptr<ui::Label> menuLabel_;
    std::shared_ptr<ui::URLImageView> iconImageView_;
    bool isEditing_ = false;
    bool isShowFolderFlag_ = false;
    bool labelHidden_ = false;
    bool isRecommand_ = false;
    std::weak_ptr<QZScreenIconDelegate> favoriteIconDelegate_;
    std::weak_ptr<QZScreenIconLongGestureDelegate> favoriteIconLongGestureDelegate_;
    std::shared_ptr<QZModelAppCommonInfo> loveIconModel_;
    std::string bundleID_;
    std::uint64_t systemAppTag_ = 0;
    std::uint64_t badgeNum_ = 0;
    std::weak_ptr<QZBadgeLabel> badgeLabel_;
    std::shared_ptr<ui::View> shadowView_;
    std::shared_ptr<ui::ImageView> recommandImageView_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};
