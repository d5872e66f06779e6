// The alternative login screen's requests against the loopback server: the
// company check at load and its answers, its failures, the SMS code with its
// checks, answers and countdown, and replies that do not read.
#include <gtest/gtest.h>

#include <chrono>

#include "VeyLoginFixture.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/ui/ProgressOverlay.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

using foundation::Value;
using logintest::kLookupPath;
using logintest::kSmsPath;

// Adds to the fixture a JSON reader for recorded bodies, a count of SMS requests and one helper
// that drives a whole code request. Server counts run across every case of a test, so the tests
// compare them against a "before" value.
class VeyLoginRequestTest : public logintest::VeyLoginFixture {
protected:
    // A body that does not parse as JSON yields an empty Value, so a comparison against it fails
    // instead of throwing.
    static Value body(const test::RecordedRequest& request) { return Value::fromJson(request.body).value_or(Value()); }
    // Counts every request recorded on the SMS path since the fixture started, not only those of
    // the current case.
    std::size_t smsSent() const { return server_->requests(kSmsPath).size(); }
    // In SMS mode with `number` typed, the code asked for and its answer handled.
    void askForCode(const std::string& number, const std::string& answer) {
        // The reply is registered before the request goes out, replacing any earlier reply on this
        // path.
        server_->on("POST", kSmsPath, reply(answer));
        // toSmsMode toggles only when the screen is not already in phone mode, so calling it twice
        // keeps SMS mode.
        toSmsMode();
        o().userNameTextField->setText(number);
        // When the fields fail validation no request goes out, and waitForAnswers returns at once
        // because nothing is awaited.
        vey_->getCerMethond();
        waitForAnswers();
    }
};

// Each case shows a fresh screen against one directory reply, then checks what that reply decided:
// the confirmation flag, the company field, the stored server address and which message shows.
TEST_F(VeyLoginRequestTest, TheLoadCheckSendsTheFixedCodeAndItsAnswerDecidesWhatIsStored) {
    const struct {
        const char* answer;
        bool confirmed;
        const char* field;    // the company field afterwards
        const char* address;  // "__IPTextField" afterwards
        bool unreadable;      // the request layer refuses the reply: the failure path
    } cases[] = {
        {R"({"code":10,"orgCode":"KUVO","serverUrl":" https://kuvo .example "})", true, "KUVO", "https://kuvo.example", false},
        {R"({"code":"10","orgCode":null})", true, "Kuvo", "https://before.example", false},
        {R"({"code":"10","serverUrl":""})", true, "Kuvo", "https://before.example", false},
        {R"({"code":30,"serverUrl":"https://refused.example"})", false, "Kuvo", "https://before.example", false},
        {R"({"msg":"no code"})", false, "Kuvo", "https://before.example", false},
        {R"({"code":[10],"serverUrl":"https://list.example"})", false, "Kuvo", "https://before.example", true},
        {R"({"code":10,"serverUrl":5})", false, "Kuvo", "https://before.example", false},
    };
    // Each case resets the address, sets the reply and shows the screen, and the load check must
    // add exactly one request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A known address lets a case that must keep it be told apart from one that replaces it.
        setAddress("https://before.example");
        const auto before = server_->requests(kLookupPath).size();
        server_->on("POST", kLookupPath, reply(c.answer));
        showVey();
        const auto checks = server_->requests(kLookupPath);
        ASSERT_EQ(checks.size(), before + 1);
        // Spaces and newlines are stripped so only the content is compared: the configured key and
        // secret and the fixed code "Kuvo".
        std::string sent = checks.back().body;
        std::erase(sent, ' ');
        std::erase(sent, '\n');
        EXPECT_EQ(sent, R"({"key":")" + QZKeySettings::text("DirectoryServiceKey") + R"(","orgCode":"Kuvo","secret":")" +
                            QZKeySettings::text("DirectoryServiceSecret") + R"("})");
        // Only a code of 10, sent as a number or a string, confirms the company and records
        // "Kuvo". Every other reply leaves the right code empty.
        EXPECT_EQ(vey_->isRightCompanyCode(), c.confirmed);
        EXPECT_EQ(vey_->rightCompanyCode(), c.confirmed ? "Kuvo" : "");
        // Only the first case changes the field, to the directory's spelling "KUVO". A null or
        // missing orgCode leaves "Kuvo".
        EXPECT_EQ(o().companyCodeTextField->text(), c.field);
        // The checked code, never the directory's spelling, stays stored.
        EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("Kuvo"));
        EXPECT_EQ(address(), c.address);
        // The not-found message shows for every refusal the request layer reads, including a reply
        // with no code and one with a numeric serverUrl. The array code shows the connection error
        // instead.
        EXPECT_EQ(showsLong(QZLocalizedString("QZLoginViewController_companyCode_no_exit")),
                  !c.confirmed && !c.unreadable);
        EXPECT_EQ(showsConnectError(), c.unreadable);
        fadeOut();
        // Once the fade has run, no busy overlay may stay on the view, whichever path the reply
        // took.
        EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(vey_->view()).empty());
        clearMessages();
    }
}

// The lookup reply drops the connection, so every check fails. The stored phone mode and user id
// make the screen open in SMS mode.
TEST_F(VeyLoginRequestTest, AFailedCheckShowsTheErrorWithANetworkAndCountsAnSmsTryWithout) {
    test::ScriptedReply broken;
    broken.closeConnection = true;
    server_->on("POST", kLookupPath, broken);
    store().setClientUserId(std::string("2001"));
    store().setIsLoginByPhone(true);
    const struct {
        net::ReachabilityStatus network;
        bool message;
    } cases[] = {{net::ReachabilityStatus::ReachableViaWiFi, true}, {net::ReachabilityStatus::NotReachable, false}};
    // With WiFi the failure shows the connection error and leaves the counter at 0. Without a
    // network no message shows and the counter becomes 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.network));
        net::Reachability::shared().setNetworkStatus(c.network);
        showVey();
        ASSERT_TRUE(vey_->isLoginByPhone());
        EXPECT_FALSE(vey_->isRightCompanyCode());
        EXPECT_EQ(vey_->rightCompanyCode(), "");
        EXPECT_EQ(showsConnectError(), c.message);
        EXPECT_EQ(vey_->requestWrongTime(), c.message ? 0 : 1);
        clearMessages();
    }
}

// While the scanner is open, a check sends nothing and shows no overlay. Afterwards, three
// repeated checks send one lookup each.
TEST_F(VeyLoginRequestTest, NoCheckWhileScanningAndTheRepeatedCheckAsksForOneLoginAtMost) {
    showVey();
    const auto before = server_->requests(kLookupPath).size();
    // Opening the scanner sets the scanning state that holds the check back, and the half second
    // lets its presentation finish.
    vey_->scanQRcodeView(*o().scanQRButton);
    test::uitest::advance(0.5);
    o().companyCodeTextField->setText("Ku vo");
    vey_->requestCheckTheServer();
    test::uitest::settle();
    EXPECT_EQ(server_->requests(kLookupPath).size(), before);
    // The field text is read back as typed, space included.
    EXPECT_EQ(vey_->companyCode(), std::optional<std::string>("Ku vo"));
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(vey_->view()).empty());
    // An empty scan result closes the scanner, and the 3 s advance lets any message it raised
    // hide.
    vey_->scanQRcodeCompletion(std::nullopt);
    test::uitest::advance(3);

    // Answered, refused or failed: the repeated check's login request is spent.
    test::ScriptedReply broken;
    broken.closeConnection = true;
    // The same steps run for an accepted code, a refused code and a dropped connection. The
    // re-request flag is set while the check is out and cleared on every outcome.
    for (const auto& answer : {reply(R"({"code":10})"), reply(R"({"code":30})"), broken}) {
        server_->on("POST", kLookupPath, answer);
        vey_->requestReCheckTheServer();
        EXPECT_TRUE(vey_->isReRequestURLCloud());
        waitForAnswers();
        EXPECT_FALSE(vey_->isReRequestURLCloud());
        // After each repeated check the company reads "Kuvo" again, so the "Ku vo" typed earlier
        // no longer stands.
        EXPECT_EQ(vey_->companyCode(), std::optional<std::string>("Kuvo"));
        clearMessages();
    }
    // One lookup per repeated check, and none for the check made while scanning.
    EXPECT_EQ(server_->requests(kLookupPath).size(), before + 3);
}

// The directory refuses the code, so every case runs with the company unconfirmed. The code
// request still goes out once the fields pass.
TEST_F(VeyLoginRequestTest, GetCodeChecksTheFieldsAndSendsForAnUnconfirmedCompanyToo) {
    server_->on("POST", kLookupPath, reply(R"({"code":30})"));
    const struct {
        const char* company;
        const char* number;
        std::string shown;  // empty: the request goes out
        bool longMessage;
    } cases[] = {
        {"", "13900139000", QZLocalizedString("QZLoginViewController_companyCode_isnull"), true},
        {"Kuvo", "", QZLocalizedString("QZLoginViewController_login_phone_number_cannot_nil"), true},
        {"Kuvo", "1390013900", QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"), false},
        {"Kuvo", "12900139000", QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"), false},
        {"Kuvo", "13900139000", "", false},
    };
    // The cases, in order, are an empty company, an empty number, a ten-digit number, an
    // eleven-digit number starting "12" and a valid number. Only the last one sends.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company) + "/" + c.number);
        showVey();
        // The refused load check keeps the screen unconfirmed, and its message is cleared before
        // the fields are set.
        ASSERT_FALSE(vey_->isRightCompanyCode());
        clearMessages();
        o().companyCodeTextField->setText(c.company);
        const auto before = smsSent();
        askForCode(c.number, R"({"code":10,"data":{"userId":"2001"}})");
        if (c.shown.empty()) {
            ASSERT_EQ(smsSent(), before + 1);
            const Value sent = body(server_->requests(kSmsPath).back());
            // The body holds only the typed number and isRegisted set to true.
            EXPECT_EQ(sent, Value(Value::Dictionary{{"phoneNum", Value(c.number)}, {"isRegisted", Value(true)}}));
            // A sent request answered with code 10 moves the counter to 1. A refused field leaves
            // it at 0.
            EXPECT_EQ(vey_->requestWrongTime(), 1);
        } else {
            EXPECT_EQ(smsSent(), before);
            EXPECT_EQ(vey_->requestWrongTime(), 0);
            EXPECT_TRUE(shows(c.shown));
            // A missing company or number shows as the long message, and a malformed number as the
            // short one.
            EXPECT_EQ(showsLong(c.shown), c.longMessage);
        }
        clearMessages();
    }
}

TEST_F(VeyLoginRequestTest, CodeAnswersStoreAndCountOrShowTheirMessageWithTheCode) {
    // Wraps qzrecovery::withCode so each table row stays short.
    const auto withCode = [](const char* key, long code) { return qzrecovery::withCode(key, code); };
    const struct {
        const char* answer;
        std::string shown;  // empty: the countdown starts (or nothing happens)
        bool longMessage;
        bool counts;
        bool unreadable;  // the request layer refuses the reply: the failure path
    } cases[] = {
        {R"({"code":10,"data":{"userId":"2001"}})", "", false, true, false},
        {R"({"code":10,"data":{"userId":""}})", "", false, false, false},
        {R"({"code":10,"data":["2001"]})", "", false, false, false},
        {R"({"code":30})", withCode("QZLoginViewController_companyCode_no_exit", 30), false, false, false},
        {R"({"code":32})", withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32), false, false, false},
        {R"({"code":33})", withCode("QZForgetPwd_User_Not_Exist", 33), false, false, false},
        {R"({"code":34})", withCode("QZLoginViewController_count_locked", 34), false, false, false},
        {R"({"code":37,"msg":"ignored"})", withCode("QZForgetPwd_Input_Correct_PhoneNumber", 37), false, false, false},
        {R"({"code":53})", withCode("QZForgetPwd_MessageFailedToSend", 53), false, false, false},
        {R"({"code":54})", withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54), false, false, false},
        {R"({"code":90})", withCode("QZLoginViewController_device_state_error", 90), false, false, false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true, false, false},
        {R"({"code":41,"msg":"msg"})", "msg(41)", false, false, false},
        // A "code" that is no number fails in the request layer.
        {R"({"code":[10],"data":{"userId":"2001"}})", "", false, false, true},
    };
    // Only code 10 with a non-empty string userId stores the id and starts the countdown. An empty
    // id or an array data changes nothing and shows nothing. Each known code shows its mapped
    // text, code 37 ignores the server's msg, and the unknown code 41 shows the server's msg with
    // the code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The stored id and time are reset per case, so "before" and an empty time prove that the
        // answer stored nothing.
        store().setClientUserId(std::string("before"));
        store().setCountCerRecordTime(std::nullopt);
        showVey();
        askForCode("13900139000", c.answer);
        const auto button = vey_->getVerCodeBtn();
        ASSERT_TRUE(button);
        if (c.counts) {
            EXPECT_EQ(store().clientUserId(), std::optional<std::string>("2001"));
            EXPECT_TRUE(store().countCerRecordTime());
            // A zero advance runs the timer's first tick, taking the title from 60 to 59.
            advance(std::chrono::seconds(0));
            EXPECT_EQ(button->currentTitle(), "59S");
            EXPECT_FALSE(button->isUserInteractionEnabled());
        } else {
            EXPECT_EQ(store().clientUserId(), std::optional<std::string>("before"));
            EXPECT_FALSE(store().countCerRecordTime());
            EXPECT_TRUE(button->isUserInteractionEnabled());
            // No timer is held when the countdown did not start.
            EXPECT_FALSE(vey_->heldCountDownTimer());
        }
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown));
            EXPECT_EQ(showsLong(c.shown), c.longMessage);
        }
        // Only the case whose code is an array takes the failure path and shows the connection
        // error.
        EXPECT_EQ(showsConnectError(), c.unreadable);
        clearMessages();
    }
}

// A dropped connection on the SMS path shows the connection error, starts no countdown and leaves
// the button free.
TEST_F(VeyLoginRequestTest, AFailedCodeRequestShowsTheErrorWithItsCodeAndNoCountdown) {
    showVey();
    test::ScriptedReply broken;
    broken.closeConnection = true;
    server_->on("POST", kSmsPath, broken);
    toSmsMode();
    o().userNameTextField->setText("13900139000");
    vey_->getCerMethond();
    waitForAnswers();
    EXPECT_TRUE(showsConnectError());
    EXPECT_TRUE(vey_->getVerCodeBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(vey_->heldCountDownTimer());
}

// The stored request time is ten seconds old when SMS mode is entered, so the countdown resumes at
// 60 - 10 = 50 instead of restarting.
TEST_F(VeyLoginRequestTest, SmsModeResumesACodeAskedForTenSecondsAgoAndFreesTheButtonAtSixty) {
    store().setClientUserId(std::string("2001"));
    auto& time = QZTimeCalculate::sharedInstance();
    store().setCountCerRecordTime(time.getCurrentTime());
    advance(std::chrono::seconds(10));
    showVey();
    vey_->loginMethondChoose(nullptr);
    const auto button = vey_->getVerCodeBtn();
    ASSERT_TRUE(button);
    EXPECT_EQ(vey_->secondsCountDown(), 50);
    EXPECT_EQ(button->currentTitle(), "50S");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    // The first tick takes 50 to 49.
    advance(std::chrono::seconds(0));
    EXPECT_EQ(button->currentTitle(), "49S");
    // 49 more seconds reach zero, and the button then offers to fetch the code again and holds no
    // timer.
    advance(std::chrono::seconds(49));
    EXPECT_EQ(button->currentTitle(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_FALSE(vey_->heldCountDownTimer());

    // A minute after the request the mode starts free; another language adds its countdown text.
    advance(std::chrono::seconds(1));
    // Two toggles leave SMS mode and enter it again, so the countdown is worked out anew from the
    // stored time. At 60 s nothing is left, and the button shows the first-fetch title.
    vey_->loginMethondChoose(nullptr);
    vey_->loginMethondChoose(nullptr);
    EXPECT_EQ(button->currentTitle(), QZLocalizedString("QZForgetPwd_GetVerifycationCode"));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    // With language "1" and a fresh time, the title is "60S" followed by the localized countdown
    // text. In English ("3") the bare number shows, as seen above.
    store().setUserLanguageSwitch(std::string("1"));
    store().setCountCerRecordTime(time.getCurrentTime());
    vey_->loginMethondChoose(nullptr);
    vey_->loginMethondChoose(nullptr);
    EXPECT_EQ(button->currentTitle(), "60S" + QZLocalizedString("QZForgetPwd_Count_Down"));
}

}  // namespace
