// The application's alert view: its layout and button indices, and the shared
// queue that shows alerts one at a time, first in, first out.

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "view/alert/QZAlertView.h"

namespace uit = test::uitest;

namespace {

struct Recorder : QZAlertViewDelegate {
    std::vector<std::pair<std::string, long>> taps;
    void alertView(QZAlertView& alert, long index) override {
        // The alert is still on screen when the delegate hears of the tap.
        taps.emplace_back(alert.message() + (alert.window() ? "" : " (gone)"), index);
    }
};

// Each test gets a fresh key, visible window so that show() has somewhere to attach alerts. The
// delegate is held by a shared_ptr so that a test can reset it and leave the alert without a
// listener.
class QZAlertViewTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        test::LumenhallTest::SetUp();
        window_ = std::make_shared<ui::Window>();
        window_->makeKeyAndVisible();
        recorder_ = std::make_shared<Recorder>();
    }
    // The title is empty here, so these alerts lay out with a zero-height title label.
    std::shared_ptr<QZAlertView> alert(const std::string& message) {
        return QZAlertView::alertViewWithTitle("", message, recorder_);
    }
    // Only the QZAlertView subviews of the window are kept, in subview order, so tests can see
    // which queued alert is actually attached.
    std::vector<std::shared_ptr<QZAlertView>> alertsOnWindow() const {
        std::vector<std::shared_ptr<QZAlertView>> out;
        for (const auto& v : window_->subviews())
            if (auto a = std::dynamic_pointer_cast<QZAlertView>(v)) out.push_back(a);
        return out;
    }
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<Recorder> recorder_;
};

// The width of 250 matches the title label's width inside the 270-point card, and the tests expect
// the message label to be exactly this height.
double messageHeight(const std::string& text) {
    return ui::TextMeasure::measure(text, ui::Font::named("Helvetica", 15), 250, 8).height;
}

// With no image and no title, the card height is 20 + mh + 20 + 1 + 44; an 18-point message gives
// a 103-point card. A lone other button reports index 0.
TEST_F(QZAlertViewTest, OnlyTheOtherButtonFillsTheCardAndReportsIndexZero) {
    auto a = alert("Nothing to update");
    a->setOtherButtonTitle("OK");
    a->show();
    uit::settle();

    EXPECT_EQ(a->frame(), window_->bounds());
    auto card = a->contentView()->frame();
    const double mh = messageHeight("Nothing to update");
    EXPECT_EQ(card.width(), 270);
    EXPECT_EQ(card.center(), window_->bounds().center());
    // No image and no title: the message sits 20 points below the card's top.
    EXPECT_EQ(a->titleLabel()->frame().height(), 0);
    EXPECT_EQ(a->messageLabel()->frame().y(), 20);
    EXPECT_EQ(a->messageLabel()->frame().height(), mh);
    EXPECT_EQ(card.height(), 20 + mh + 20 + 1 + 44);
    EXPECT_EQ(a->separatorTop()->frame(), (ui::Rect{0, 20 + mh + 20, 270, 1}));
    EXPECT_EQ(a->otherButton()->frame(), (ui::Rect{0, 20 + mh + 20 + 1, 270, 44}));
    EXPECT_EQ(a->separatorMiddle()->superview(), nullptr);
    EXPECT_EQ(a->otherButton()->tag(), 0);

    ASSERT_TRUE(uit::tap(a->otherButton()));
    EXPECT_EQ(recorder_->taps, (std::vector<std::pair<std::string, long>>{{"Nothing to update", 0}}));
    EXPECT_TRUE(alertsOnWindow().empty());
    EXPECT_EQ(QZAlertViewQueue::defaultQueue().alertViewCount(), 0u);
}

// The image is centred in the card, at (270 - 60) / 2 = 105. The title starts at 20 + 60 + 20 =
// 100.
TEST_F(QZAlertViewTest, TwoButtonsSplitTheCardWithALineBetween) {
    auto image = ui::Image::withColor(ui::Color::red(), {10, 10});
    auto a = QZAlertView::alertViewWithImage(image, "Erase device", "All data will be removed", recorder_);
    a->setCancelButtonTitle("Cancel");
    a->setOtherButtonTitle("OK");
    a->show();
    uit::settle();

    auto card = a->contentView()->frame();
    EXPECT_EQ(a->imageView()->frame(), (ui::Rect{105, 20, 60, 60}));
    EXPECT_EQ(a->titleLabel()->frame().y(), 100);
    EXPECT_EQ(a->titleLabel()->frame().x(), 10);
    EXPECT_EQ(a->titleLabel()->frame().width(), 250);
    const double th = a->titleLabel()->frame().height();
    const double mh = messageHeight("All data will be removed");
    EXPECT_GT(th, 0);
    EXPECT_EQ(a->messageLabel()->frame().y(), 100 + th + 20);
    EXPECT_EQ(card.height(), 20 + 60 + 20 + th + 20 + mh + 20 + 1 + 44);

    // The buttons sit on the last 44 points of the card. The card width minus the 1-point divider
    // is split evenly, so (270 - 1) / 2 = 134.5 and the other button starts at 134.5 + 1 = 135.5.
    const double buttonsY = card.height() - 44;
    EXPECT_EQ(a->cancelButton()->frame(), (ui::Rect{0, buttonsY, 134.5, 44}));
    EXPECT_EQ(a->otherButton()->frame(), (ui::Rect{135.5, buttonsY, 134.5, 44}));
    EXPECT_EQ(a->separatorMiddle()->frame(), (ui::Rect{134.5, buttonsY, 1, 44}));
    EXPECT_EQ(a->separatorMiddle()->backgroundColor(), ui::Color::rgb(220, 220, 220));

    // With a cancel button present, the other button reports index 1 and cancel reports 0. Tapping
    // dismisses a, so b can be shown next.
    ASSERT_TRUE(uit::tap(a->otherButton()));
    auto b = alert("second");
    b->setCancelButtonTitle("Cancel");
    b->setOtherButtonTitle("OK");
    b->show();
    uit::settle();
    ASSERT_TRUE(uit::tap(b->cancelButton()));
    EXPECT_EQ(recorder_->taps,
              (std::vector<std::pair<std::string, long>>{{"All data will be removed", 1}, {"second", 0}}));
}

// All three alerts are queued before anything settles, yet only the first is attached to the
// window.
TEST_F(QZAlertViewTest, QueueShowsThreeAlertsFirstInFirstOut) {
    std::vector<std::shared_ptr<QZAlertView>> alerts;
    for (const char* m : {"one", "two", "three"}) {
        auto a = alert(m);
        a->setCancelButtonTitle("OK");
        a->show();
        alerts.push_back(a);
    }
    uit::settle();
    auto& queue = QZAlertViewQueue::defaultQueue();
    EXPECT_EQ(queue.alertViewCount(), 3u);
    EXPECT_EQ(alertsOnWindow(), (std::vector<std::shared_ptr<QZAlertView>>{alerts[0]}));

    // Each tap dismisses the presented alert and attaches the next one, which is laid out at the
    // full card width.
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue.presentedAlertView(), alerts[i]);
        ASSERT_TRUE(uit::tap(alerts[i]->cancelButton()));
        uit::settle();
        if (i + 1 < alerts.size()) {
            EXPECT_EQ(alertsOnWindow(), (std::vector<std::shared_ptr<QZAlertView>>{alerts[i + 1]}));
            EXPECT_EQ(alerts[i + 1]->contentView()->frame().width(), 270);
        }
    }
    EXPECT_TRUE(alertsOnWindow().empty());
    EXPECT_EQ(queue.presentedAlertView(), nullptr);
    EXPECT_EQ(recorder_->taps,
              (std::vector<std::pair<std::string, long>>{{"one", 0}, {"two", 0}, {"three", 0}}));
}

// Calling show() again on the same queued alert keeps the queue count at 1 and moves the alert
// above the view added after it.
TEST_F(QZAlertViewTest, ShowingAQueuedAlertAgainAddsNothingAndBringsTheOnlyOneToTheTop) {
    auto a = alert("once");
    a->setCancelButtonTitle("OK");
    a->show();
    auto cover = std::make_shared<ui::View>(ui::Rect{0, 0, 50, 50});
    window_->addSubview(cover);
    a->show();
    EXPECT_EQ(QZAlertViewQueue::defaultQueue().alertViewCount(), 1u);
    EXPECT_EQ(window_->subviews().back(), a);
}

// The delegate is released before show(), and a tap must still remove the alert.
TEST_F(QZAlertViewTest, AGoneDelegateStillLetsTheAlertClose) {
    auto a = alert("no listener");
    a->setOtherButtonTitle("OK");
    recorder_.reset();
    a->show();
    uit::settle();
    ASSERT_TRUE(uit::tap(a->otherButton()));
    EXPECT_TRUE(alertsOnWindow().empty());
}

// With no buttons, the card is only the padded message, and a tap on the backdrop does not dismiss
// it. The next alert waits until dismiss() is called, and it is attached with no settle in
// between.
TEST_F(QZAlertViewTest, AnAlertWithoutButtonsKeepsTheOthersWaiting) {
    auto stuck = alert("no buttons");
    stuck->show();
    uit::settle();
    EXPECT_EQ(stuck->contentView()->frame().height(), 20 + messageHeight("no buttons") + 20);
    uit::tapAt(stuck, {5, 5});  // the backdrop does nothing
    auto waiting = alert("waiting");
    waiting->setCancelButtonTitle("OK");
    waiting->show();
    uit::settle();
    EXPECT_EQ(alertsOnWindow(), (std::vector<std::shared_ptr<QZAlertView>>{stuck}));
    stuck->dismiss();
    EXPECT_EQ(alertsOnWindow(), (std::vector<std::shared_ptr<QZAlertView>>{waiting}));
}

// Hiding the only window leaves no key window. Both alerts are queued with no superview, and the
// first stays the presented one.
TEST_F(QZAlertViewTest, WithoutKeyWindowTheFirstAlertIsAttachedToNothingAndStaysFirst) {
    window_->setHidden(true);
    ASSERT_EQ(ui::Window::keyWindow(), nullptr);
    auto first = alert("first");
    first->setCancelButtonTitle("OK");
    first->show();
    auto second = alert("second");
    second->setCancelButtonTitle("OK");
    second->show();
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(QZAlertViewQueue::defaultQueue().presentedAlertView(), first);
    EXPECT_EQ(QZAlertViewQueue::defaultQueue().alertViewCount(), 2u);
}

}  // namespace
