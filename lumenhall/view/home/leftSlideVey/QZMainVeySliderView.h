#pragma once

// The side panel of the alternative home screen: over a dark blur, one
// vertical scroller with, from the top, the signed-in user's profile, the
// messages (update count, recommended applications, rule notices), the used
// devices, the security level and, for users who are not common users, a
// summary of the policies in force on the installed managed applications.
// The messages and the devices fold behind their headers; all sections are
// stacked by constraints.
//
// Split by concern:
//   QZMainVeySliderView.cpp          the views, their rebuilds and folding
//   QZMainVeySliderView+Data.cpp     profile, devices, messages, titles, fold states
//   QZMainVeySliderView+Policy.cpp   the policy texts and their categories
//
// Its owner creates it (create: the frame, then commonInit), keeps the device
// history in QZDatabaseOperation::deviceHisArray, calls the two refresh
// entries with its lists and policyViewSetupForData to show the policy
// summary. It observes and posts no notification. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"
#include "view/home/leftSlideVey/QZPersionalTableViewVeyHeaderView.h"

namespace ui {
class LayoutConstraint;
class ScrollView;
class VisualEffectView;
}  // namespace ui

class QZModelAppCommonInfo;
class QZPersionalMessVeyView;
class QZPersionalSecVeyMessageView;
class QZPersionalUsedDeviceVeyView;
class QZPersionalVerifyWayView;
class QZPolicyContentView;

class QZMainVeySliderView : public ui::View, public QZPersionalTableViewVeyHeaderViewDelegate {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;
    // A list of icon file identifiers of one restriction; the category entries hold it itself.
    using List = std::shared_ptr<std::vector<std::string>>;
    // A category of the policy summary: "mes" its list, "note" its title.
    struct Category {
        List mes;
        std::string note;
    };
    using Categories = std::vector<Category>;

    static constexpr std::int64_t kDeviceSection = 1, kLevelSection = 2, kMessageSection = 3;
    static constexpr double kProfileHeight = 125, kHeaderHeight = 27.5, kGap = 5;

    // The base initWithFrame, then commonInit.
    static std::shared_ptr<QZMainVeySliderView> create(const ui::Rect& frame);
    explicit QZMainVeySliderView(const ui::Rect& frame = {});
    ~QZMainVeySliderView() override;

    // ---- views (QZMainVeySliderView.cpp)
    // Builds the panel once: blur, data, scroller, profile and the four sections.
    void commonInit();
    void mainViews();
    void messageViewSetup();
    void deviceviewSetup();
    // Builds the security section, replacing the one there is.
    void verifyViewSetup();
    void messageViewRefresh();
    void deviceviewRefresh();
    // The profile again from the settings, then the message, device and security sections.
    void refreshData();
    // Builds, rebuilds or (empty, or a common user) removes the policy section.
    void policyViewSetupForData(const Categories& categories);
    // Folds or unfolds the messages (3) or the devices (1); anything else does nothing.
    void showOrHideMessageMethondWith(std::int64_t section) override;

    // ---- data (QZMainVeySliderView+Data.cpp)
    void dataPrepare();
    void dealWithTheDataOfDeviceHistory();
    // Categories, titles and fold states from the installed list and the user's policy table.
    void refreshTheDataOfViewWith(const Records& installed);
    void initAllDataArray();
    std::vector<std::string> getHeaderStateMessage() const;
    // The owner's entry for a new installed list or device history.
    void refreshTheDataOfViewAfterRequestWith(const Records& installed);
    // The owner's entry for new update and recommendation results.
    void refreshTheDataOfViewAfterRequestWithUpdateMessage(const Records& updates, const Records& recommended,
                                                           const Records& installed);

    // ---- policy (QZMainVeySliderView+Policy.cpp)
    // Decodes the record's policy text and classifies it; an empty or undecodable text is logged and left.
    void dealWithPolicyModel(const QZModelAppCommonInfo& record);
    // Appends the record's icon identifier to the lists of the restrictions the policy turns on.
    void analyzeThePolicyWith(const foundation::Value& policy, const QZModelAppCommonInfo& record);
    // The entries of basePolicyArray whose list holds something, in order.
    Categories getThePolicyMessage() const;

    // ---- data fields
    const std::vector<std::string>& headerTitleArray() const { return headerTitleArray_; }
    void setHeaderTitleArray(std::vector<std::string> titles) { headerTitleArray_ = std::move(titles); }
    const foundation::Value& mesDic() const { return mesDic_; }
    const foundation::Value::Array& perDevicesMesArray() const { return perDevicesMesArray_; }
    void setPerDevicesMesArray(foundation::Value::Array devices) { perDevicesMesArray_ = std::move(devices); }
    const std::vector<std::string>& perSecMesArray() const { return perSecMesArray_; }
    void setPerSecMesArray(std::vector<std::string> messages) { perSecMesArray_ = std::move(messages); }
    const std::vector<std::string>& isShowAllMesArray() const { return isShowAllMesArray_; }
    const Categories& basePolicyArray() const { return basePolicyArray_; }
    const Categories& policyArray() const { return policyArray_; }
    void setPolicyArray(Categories categories) { policyArray_ = std::move(categories); }
    const List& waterMarkArray() const { return waterMarkArray_; }
    const List& appLockArray() const { return appLockArray_; }
    const List& shotsArray() const { return shotsArray_; }
    const List& encryptArray() const { return encryptArray_; }
    const List& clipboardArray() const { return clipboardArray_; }
    const List& shareArray() const { return shareArray_; }

    // ---- views
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<QZPersionalMessVeyView>& personalMessView() const { return personalMessView_; }
    const std::shared_ptr<ui::View>& messageView() const { return messageView_; }
    const std::shared_ptr<QZPersionalTableViewVeyHeaderView>& messageHeaderView() const { return messageHeaderView_; }
    const std::shared_ptr<QZPersionalSecVeyMessageView>& secMessageView() const { return secMessageView_; }
    const std::shared_ptr<ui::View>& deviceView() const { return deviceView_; }
    const std::shared_ptr<QZPersionalTableViewVeyHeaderView>& deviceHeaderView() const { return deviceHeaderView_; }
    const std::shared_ptr<QZPersionalUsedDeviceVeyView>& persionalUsedDeviceView() const {
        return persionalUsedDeviceView_;
    }
    const std::shared_ptr<ui::View>& verifyView() const { return verifyView_; }
    const std::shared_ptr<QZPersionalVerifyWayView>& verifyWayView() const { return verifyWayView_; }
    // Null while the policy section does not show.
    const std::shared_ptr<ui::View>& policyView() const { return policyView_; }
    const std::shared_ptr<QZPolicyContentView>& policyContentView() const { return policyContentView_; }

    void layoutSubviews() override;

private:
    // The width the section views are made with: the panel's own (the screen's while it has none),
    // so that what they lay out by their first frame fits the panel.
    double sectionWidth() const;
    // The four fixed section titles.
    static std::vector<std::string> fixedTitles();
    // A section header of the style ("1" fold button, "3" none), section number and title.
    std::shared_ptr<QZPersionalTableViewVeyHeaderView> sectionHeader(const std::string& style, std::int64_t section,
                                                                     const std::string& title);
    // Puts `list` into `container`, under `header`, and ends the container at it (`bottom` replaced).
    static void placeList(ui::View& container, const std::shared_ptr<ui::View>& header,
                          const std::shared_ptr<ui::View>& list, double height,
                          std::shared_ptr<ui::LayoutConstraint>& bottom);
    // The header's title (index `title`) and button titles again, the fold button shown when `foldable`, unselected.
    void refreshSection(QZPersionalTableViewVeyHeaderView& header, std::size_t title, bool foldable);
    // A new message list, filled, built and pinned under the message header.
    void addMessageList();
    // A new device list, filled, built and pinned under the device header.
    void addDeviceList();
    // The list's height: the bottom of `reference` (or of its last subview) plus 28.
    void setListHeight(ui::View& list, const std::shared_ptr<ui::View>& reference);
    void foldMessages(bool unfolded);
    void foldDevices(bool unfolded);
    // The content view pinned to the scroller, its bottom at the bottom of `last`.
    void pinContent(const std::shared_ptr<ui::View>& last);
    // The rule notices' names: the new audit records' names, then the stored ones.
    std::vector<std::string> ruleNames(const Records& installed);

    std::vector<std::string> headerTitleArray_;
    foundation::Value mesDic_;
    foundation::Value::Array perDevicesMesArray_;
    std::vector<std::string> perSecMesArray_;
    std::vector<std::string> isShowAllMesArray_;
    Categories basePolicyArray_, policyArray_;
    List waterMarkArray_, appLockArray_, shotsArray_, encryptArray_, clipboardArray_, shareArray_;

    std::shared_ptr<ui::VisualEffectView> blurView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> deviceView_;
    std::shared_ptr<QZPersionalMessVeyView> personalMessView_;
    std::shared_ptr<QZPersionalTableViewVeyHeaderView> deviceHeaderView_;
    std::shared_ptr<QZPersionalUsedDeviceVeyView> persionalUsedDeviceView_;
    std::shared_ptr<ui::View> verifyView_;
    std::shared_ptr<QZPersionalVerifyWayView> verifyWayView_;
    std::shared_ptr<ui::View> messageView_;
    std::shared_ptr<QZPersionalTableViewVeyHeaderView> messageHeaderView_;
    std::shared_ptr<QZPersionalSecVeyMessageView> secMessageView_;
    std::shared_ptr<ui::View> policyView_;
    std::shared_ptr<QZPolicyContentView> policyContentView_;
    // The containers' bottoms, replaced with their lists.
    std::shared_ptr<ui::LayoutConstraint> messageBottom_, deviceBottom_;
};
