// The application detail on the program against the demo server
// (tools/demo-server/journeys/appdetail.txt, as scripts/run runs it): the
// mail detail with its tags, folded introduction and Install button, the
// introduction unfolded by a tap, an installed H5 application deleted from
// its detail, and the removed page of an application the server removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AppDetailJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(AppDetailJourneyTest, MailDetailUnfoldsAnH5ApplicationIsDeletedAndARemovedOneSaysSo) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/appdetail.txt");
    ASSERT_EQ(status, 0) << output;

    // The mail detail: the reply's record with tags, the folded introduction, Install.
    const auto mail = commandOutput(output, "tap 邮件");
    for (const char* shown : {"title=\"邮件\"", "text=\"V1.0.0     12.60MB\"", "text=\"Safe\"", "text=\"Featured\"",
                              "text=\"Introduction\"", "...更多\"", "text=\"Notices\"", "text=\"Information\"",
                              "title=\"Install\" id=operationButton"})
        EXPECT_NE(mail.find(shown), std::string::npos) << shown << "\n" << mail;
    const auto unfolded = commandOutput(output, "tap Introduction");
    EXPECT_EQ(unfolded.find("...更多\""), std::string::npos) << unfolded;
    EXPECT_NE(unfolded.find("不会落入设备的公共目录。"), std::string::npos) << unfolded;

    // The attendance package came down from the home screen: its detail opens it and can delete it.
    const auto attendance = commandOutput(output, "tap 考勤", output.find("> tap at 20 42"));
    EXPECT_NE(attendance.find("title=\"Open\" id=operationButton"), std::string::npos) << attendance;
    EXPECT_NE(attendance.find("Delete"), std::string::npos) << attendance;
    // Its information: the portal's own minimum system for an H5 application, the server's dates and count.
    for (const char* shown : {"text=\"iOS 9.0\"", "text=\"1431 times\""})
        EXPECT_NE(attendance.find(shown), std::string::npos) << shown << "\n" << attendance;
    for (const auto* detail : {&mail, &attendance})
        EXPECT_EQ(detail->find("text=\"1970-01-01\""), std::string::npos) << *detail;
    EXPECT_NE(commandOutput(output, "tap Delete").find("Delete “考勤”?"), std::string::npos) << output;
    const auto apps = commandOutput(output, "apps");
    EXPECT_EQ(apps.find("com.dorlo.h5.attendance"), std::string::npos) << apps;
    EXPECT_NE(commandOutput(output, "tap OK").find("title=\"App Store\""), std::string::npos) << output;

    // The training application was removed on the server.
    const auto removed = test::lastScreen(test::commandsBetween(output, "tap 培训", "quit"));
    EXPECT_NE(removed.find("This application no longer exists"), std::string::npos) << removed;
    EXPECT_EQ(removed.find("id=operationButton"), std::string::npos) << removed;

    // A picture of the mail detail was written.
    bool pictured = false;
    for (const auto& entry : std::filesystem::directory_iterator(home / "pictures"))
        pictured |= entry.path().filename().string().find("QZAppDetailController2010") != std::string::npos;
    EXPECT_TRUE(pictured);
}

}  // namespace
