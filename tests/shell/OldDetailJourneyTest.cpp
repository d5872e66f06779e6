// The older and oldest detail screens on the program against the demo server
// (tools/demo-server/journeys/olddetail.txt, as scripts/run runs it), opened
// from the console with their properties: the mail application's folded
// texts and notices unfolded by taps and its install, an installed H5
// application deleted, the removed page, and the oldest detail's bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class OldDetailJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(OldDetailJourneyTest, FoldsInstallDeleteRemovedPageAndTheOldestBar) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/olddetail.txt");
    ASSERT_EQ(status, 0) << output;

    // The mail detail, built from the reply: header, folded introduction with its arrow, four notices, Install.
    const auto mail = test::outputBetween(output, "> screen QZNewAppDetailViewController", "> tap #introductionFold");
    for (const char* shown : {"text=\"V1.0.0     12.60MB\"", "text=\"Safe\"", "text=\"Featured\"", ".....      \"",
                              "image=arrow_down tag=30001", "text=\"公司邮箱，随时随地收发工作邮件。      \"", "tag=503",
                              "image=arrow_down tag=30003", "text=\"com.dorlo.mail\"",
                              "title=\"Install\" id=operationButton"})
        EXPECT_NE(mail.find(shown), std::string::npos) << shown << "\n" << mail;
    EXPECT_EQ(mail.find("tag=504"), std::string::npos) << mail;
    const auto unfolded = commandOutput(output, "tap #introductionFold");
    EXPECT_NE(unfolded.find("新同事入职当天即可登录使用。      \""), std::string::npos) << unfolded;
    EXPECT_NE(unfolded.find("image=arrow_up tag=30001"), std::string::npos) << unfolded;
    const auto notices = commandOutput(output, "tap #noticeFold");
    EXPECT_NE(notices.find("text=\"Mobile data is blocked\" tag=506"), std::string::npos) << notices;

    // Install: loading, the install link, and Open once the application is on the device.
    EXPECT_NE(commandOutput(output, "tap Install").find("title=\"Loading...\" id=operationButton"), std::string::npos)
        << output;
    const auto from = output.find("> tap Install");
    const auto later = output.substr(from, output.find("> tap at 20 42", from) - from);
    EXPECT_NE(later.find("opened URL: itms-services://"), std::string::npos) << later;
    EXPECT_NE(later.find("installed application: com.dorlo.mail"), std::string::npos) << later;
    EXPECT_NE(later.find("title=\"Open\" id=operationButton"), std::string::npos) << later;

    // The installed attendance application is deleted from its detail.
    EXPECT_NE(commandOutput(output, "tap Delete").find("Delete “考勤”?"), std::string::npos) << output;
    EXPECT_EQ(commandOutput(output, "apps").find("com.dorlo.h5.attendance"), std::string::npos) << output;
    EXPECT_EQ(commandOutput(output, "tap OK").find("QZNewAppDetailViewController"), std::string::npos);

    // The training application was removed on the server.
    const auto removed = test::outputBetween(output, "\"com.dorlo.train\"", "> tap at 20 42");
    EXPECT_NE(removed.find("This application no longer exists"), std::string::npos) << removed;
    EXPECT_EQ(removed.find("id=operationButton"), std::string::npos) << removed;

    // The oldest detail: its header, cut description and the bar a header tap uncovers.
    const auto oldest = test::outputBetween(output, "> screen QZAPPDetailViewController", "> tap #detailHeader");
    for (const char* shown : {"text=\"Version:1.0.0  ,  12.9M\"", "text=\"Open\"", ".....更多\"", "text=\"卸载\""})
        EXPECT_NE(oldest.find(shown), std::string::npos) << shown << "\n" << oldest;
    const auto first = output.find("> tap #detailHeader");
    const auto second = output.find("> tap #detailHeader", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(output.substr(first, second - first).find("View {{0, 170}"), std::string::npos)
        << output.substr(first, second - first);
    EXPECT_NE(output.substr(second).find("View {{0, 85}"), std::string::npos) << output.substr(second);

    bool pictured = false;
    for (const auto& entry : std::filesystem::directory_iterator(home / "pictures"))
        pictured |= entry.path().filename().string().find("QZNewAppDetailViewController") != std::string::npos;
    EXPECT_TRUE(pictured);
}

}  // namespace
