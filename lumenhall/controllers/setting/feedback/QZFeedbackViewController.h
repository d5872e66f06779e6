#pragma once

// The feedback screen: the user ticks one or more of the problem tags the
// server supplies, may describe the problem (at most 240 characters), decides
// whether the diagnostic logs go along (ticked at first) and commits. The
// commit does not wait for the server: it hands the feedback to the screen's
// QZFeedbackRequest, thanks the user in an alert and leaves on its button.
// Below the commit button the hotline row (a tap on its right half calls the
// number) and the other-channel row show what the server sent, and go away
// when it sent nothing for them.
//
// Made with no nib, pushed by the settings lists. Registered as
// "QZFeedbackViewController". Main thread only, but for the start of the tag
// request, which goes to a global queue.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/ui/Forward.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TagListView.h"
#include "utility/network/feedback/QZFeedbackRequest.h"
#include "view/alert/QZAlertView.h"

class QZInfoView;
class QZTextViews;

class QZFeedbackViewController : public QZViewController,
                                 public QZFeedbackRequestDelegate,
                                 public ui::ScrollViewDelegate,
                                 public ui::GestureRecognizerDelegate,
                                 public ui::TagListViewDelegate,
                                 public QZAlertViewDelegate {
public:
    static constexpr std::int64_t kMaxCommentLength = 240;

    static void registerClass();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);

    // Makes the feedback service with the screen as its delegate.
    void requestSetting();
    // Asks the service for the tags (viewDidLoad calls it on a global queue).
    void requestGetFeedback();

    // ---- the service
    void didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& data) override;
    void didCommitDataSucees(bool succeeded) override;

    // ---- actions
    void handleCheckboxAction(ui::Control& sender);
    void handleCommitAction(ui::Control& sender);
    void handleTakePhoneAction(ui::Control& sender);
    void handleTapAction(ui::GestureRecognizer& recognizer);
    void alertView(QZAlertView& alertView, long clickedButtonAtIndex) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                        ui::GestureRecognizer& other) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void tagListDidTapTag(ui::TagListView& list, const std::string& text, std::size_t index, bool selected) override;
    void tagListDidUpdateContentSize(ui::TagListView& list, ui::Size size) override;

    // ---- the section builders, in the order viewDidLoad calls them
    void mainViews();
    void mainViewsWithTag();
    void mainViewsWithTextView();
    void mainViewsWithCommitButton();
    void mainViewsWithSupport();

    const std::vector<std::string>& tags() const { return tags_; }
    const std::shared_ptr<QZFeedbackRequest>& requestModel() const { return requestModel_; }
    void setRequestModel(std::shared_ptr<QZFeedbackRequest> r) { requestModel_ = std::move(r); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::TagListView>& tagListView() const { return tagListView_; }
    const std::shared_ptr<QZTextViews>& textView() const { return textView_; }
    const std::shared_ptr<ui::Button>& checkboxButton() const { return checkboxButton_; }
    const std::shared_ptr<ui::Button>& commitButton() const { return commitButton_; }
    const std::shared_ptr<ui::View>& grayView() const { return grayView_; }
    const std::shared_ptr<QZInfoView>& phoneView() const { return phoneView_; }
    const std::shared_ptr<QZInfoView>& otherView() const { return otherView_; }
    const std::shared_ptr<QZInfoView>& moreView() const { return moreView_; }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }

private:
    std::vector<std::string> tags_;
    std::shared_ptr<QZFeedbackRequest> requestModel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> contentView_, headerView_, orangeView_, grayView_, footerView_;
    std::shared_ptr<ui::Label> questionLabel_;
    std::shared_ptr<ui::TagListView> tagListView_;
    std::shared_ptr<QZTextViews> textView_;
    std::shared_ptr<ui::Button> checkboxButton_, commitButton_;
    std::shared_ptr<QZInfoView> phoneView_, otherView_, moreView_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    // The other-channel row's and the footer band's tops, moved by the reply.
    std::shared_ptr<ui::LayoutConstraint> otherTop_, footerTop_;
};
