// The language, about and share pages as a new user meets them on the program
// against the demo server (tools/demo-server/journeys/language.txt, as
// scripts/run runs it), and a language changed from the alternative screens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/system/QrCodeReader.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;

class LanguageJourneyTest : public test::LumenhallTest {};

// The program on the device folder `home`, fed one command at a time on a
// pipe, on a device whose language is English and without a server.
class RunningProgram {
public:
    explicit RunningProgram(const fs::path& home) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            const bool ours = name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_");
            if (!ours && !name.starts_with("LUMENHALL_")) env.push_back(entry);
        }
        env.insert(env.end(), {"LANG=en_US.UTF-8", "LUMENHALL_HOME=" + home.string(),
                               "LUMENHALL_BUNDLE=" LUMENHALL_BUILD_DIR "/lumenhall/resources",
                               "LUMENHALL_PORTAL_URL=https://127.0.0.1:1",
                               "LUMENHALL_DIRECTORY_URL=https://127.0.0.1:1"});
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);

        // Commands go through a socket, so that a write to a program that
        // ended fails instead of raising SIGPIPE in the test.
        int in[2], out[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return;
        in_ = in[1];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        out_ = out[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        char program[] = LUMENHALL_BUILD_DIR "/lumenhall/lumenhall";
        char* argv[] = {program, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
    }
    ~RunningProgram() {
        if (pid_ > 0) (void)stop(SIGKILL);
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    void send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::send(in_, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
    }

    // Reads what the program prints until `text` stands in it after `from`;
    // its position, or npos when the program ended or a minute went by first.
    std::size_t waitFor(const std::string& text, std::size_t from = 0) {
        if (from == std::string::npos) return from;
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + minutes(1);
        for (;;) {
            if (auto at = output_.find(text, from); at != std::string::npos) return at;
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            if (left.count() <= 0) return std::string::npos;
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const auto n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::string::npos;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Sends `signal` and answers the wait status.
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::kill(pid_, signal);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string output_;
};

std::vector<std::string> codesIn(const fs::path& png) {
    std::vector<std::string> texts;
    if (auto frame = sys::QrCodeReader::frameFromFile(png))
        for (const auto& symbol : sys::QrCodeReader::decode(*frame)) texts.push_back(symbol.text);
    return texts;
}

TEST_F(LanguageJourneyTest, ChineseOnTheLoginAboutAndShareThenEnglishThenChineseFromTheAlternativeSettings) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/language.txt");
    ASSERT_EQ(status, 0) << output;
    // 简体中文 saved: half a second later the login screen speaks Chinese.
    auto at = test::outputAfter(output, "> tap 简体中文", 0);
    at = test::outputAfter(output, "image=ic_selected id=checkImgView", at);
    at = test::outputAfter(output, "> wait until 语言设置成功", at);
    at = test::outputAfter(output, "title=\"语言\" id=languageButton", at);
    at = test::outputAfter(output, "text=\"语言设置成功\"", at);
    // The about page and its licence; its back item, the login screen's, speaks Chinese too.
    at = test::outputAfter(output, "> tap #versionLabel x5", at);
    EXPECT_NE(test::commandOutput(output, "tap #versionLabel x5", at).find("title=\"返回\" image=nav_back id=Back"),
              std::string::npos)
        << test::commandOutput(output, "tap #versionLabel x5", at);
    at = test::outputAfter(output, "text=\"Lumenhall 企业移动管理\" id=companyInfoLabel", at);
    at = test::outputAfter(output, "text=\"VRN SDK upn 1.0 gateway 2.0\" id=vrnSDKLabel", at);
    at = test::outputAfter(output, "text=\"BuildTime 20", at);
    at = test::outputAfter(output, "> tap #userLicenseButton", at);
    at = test::outputAfter(output, "/#/license\" title=\"软件许可协议\"", at);
    // Signed in: the download QR code saved and offered.
    at = test::outputAfter(output, "> tap #qrCodeRow", at);
    at = test::outputAfter(output, "id=qrcodeImgView", at);
    at = test::outputAfter(output, "> tap #saveButton", at);
    at = test::outputAfter(output, "text=\"保存成功\"", at);
    at = test::outputAfter(output, "> tap #shareButton", at);
    at = test::outputAfter(output, "text=\"qrcode.png\"", at);
    at = test::outputAfter(output, "> tap Cancel", at);
    // English from the alternative screen: back on the home screen.
    at = test::outputAfter(output, "> screen QZSetLanguageSwitchVeyViewController", at);
    at = test::outputAfter(output, "text=\"跟随系统\"", at);
    at = test::outputAfter(output, "> tap #saveButton", at);
    at = test::outputAfter(output, "text=\"Workspace\"", at);
    at = test::outputAfter(output, "text=\"Language changed\"", at);
    at = test::outputAfter(output, "> status", at);
    at = test::outputAfter(output, "application status 4", at);
    // The alternative home opened after that change stays where it is (its
    // store title shows, no settings row); so it does when opened once more.
    const auto staysHome = [&text = output, &at](const char* storeTitle) {
        at = test::outputAfter(text, "> screen QZHomeVeyViewController", at);
        const auto shown = test::commandOutput(text, "wait 1", at);
        EXPECT_NE(shown.find("text=\"" + std::string(storeTitle) + "\" id=noteLabel"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("id=languageRow"), std::string::npos) << shown;
    };
    staysHome("App Store");
    // 简体中文 from its settings: back on those settings, in Chinese with their back item.
    at = test::outputAfter(output, "> tap #languageRow", at);
    at = test::outputAfter(output, "> tap #saveButton", at);
    const auto saved = test::commandOutput(output, "wait until 语言设置成功", at);
    for (const char* shown : {"id=languageRow", "title=\"设置\"", "title=\"返回\" image=nav_back id=Back",
                              "text=\"语言设置成功\""})
        EXPECT_NE(saved.find(shown), std::string::npos) << shown << "\n" << saved;
    // Back on the alternative home, in Chinese.
    at = test::outputAfter(output, "> tap #Back", at);
    at = test::outputAfter(output, "text=\"应用商店\" id=noteLabel", at);
    staysHome("应用商店");

    // The code carries the portal's download page, in the caches folder and in the album.
    std::smatch licence;
    ASSERT_TRUE(std::regex_search(output, licence, std::regex("url=\"(https://[^\"]+)/#/license\""))) << output;
    const std::vector<std::string> expected{licence[1].str() + "/#/download"};
    EXPECT_EQ(codesIn(home / "Library" / "Caches" / "qrcode.png"), expected);
    EXPECT_EQ(codesIn(home / "PhotoAlbum" / "IMG_0001.png"), expected);
    EXPECT_TRUE(fs::exists(home / "pictures")) << output;
}

// A language saved is in force after a restart, also when the program was
// killed before the half second after which the screen sets its flags.
TEST_F(LanguageJourneyTest, ASavedLanguageSurvivesAKillRightAfterTheSave) {
    const auto home = root() / "device";
    {
        RunningProgram program(home);
        ASSERT_TRUE(program.started());
        for (const char* command :
             {"network off", "post notigicationPushToLogin", "tap #languageButton", "tap 简体中文"})
            program.send(command);
        ASSERT_NE(program.waitFor("image=ic_selected", program.waitFor("> tap 简体中文")), std::string::npos)
            << program.output();
        program.send("tap #saveButton");
        ASSERT_NE(program.waitFor("id=languageSavingOverlay", program.waitFor("> tap #saveButton")), std::string::npos)
            << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int status = program.stop(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << program.output();
    }
    RunningProgram again(home);
    ASSERT_TRUE(again.started());
    again.send("post notigicationPushToLogin");
    const auto shown = again.waitFor("id=languageButton", again.waitFor("> post notigicationPushToLogin"));
    ASSERT_NE(shown, std::string::npos) << again.output();
    const auto line = again.output().rfind('\n', shown) + 1;
    EXPECT_NE(again.output().substr(line, shown - line).find("title=\"语言\""), std::string::npos) << again.output();
}

}  // namespace
