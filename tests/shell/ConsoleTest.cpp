// The console: its one table of commands serves the parser, "help" and the
// list in docs/CONSOLE.md; a command that changes nothing says why in one line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/Console.h"
#include "platform/foundation/Files.h"
#include "platform/system/CaptureSession.h"
#include "platform/system/QrImage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// Joins a command's name and its arguments with one space, or gives the name alone when it takes
// none; for example, name "tap" with arguments "x" gives "tap x". The docs test and the help test
// both use it, so both check the same usage text.
std::string usageOf(const console::Console::Command& c) {
    std::string usage(c.name);
    if (!c.arguments.empty()) usage.append(" ").append(c.arguments);
    return usage;
}

// The cells of a Markdown table row; "\|" is a "|" inside a cell. Backticks
// are dropped: they only format the text.
std::vector<std::string> cellsOf(const std::string& row) {
    // Scanning starts at index 1 to skip the row's leading "|". Each unescaped "|" closes the cell
    // before it, so text after the last "|" never becomes a cell. Trace for "| `tap` | taps \| a
    // |": the cells are "tap" and "taps | a".
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        // The escape needs a following character, so a backslash at the end of the row stays as
        // text.
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            // Trims the spaces around the cell's text by taking the first to the last non-space
            // character.
            cells.push_back(cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') - cell.find_first_not_of(' ') + 1));
            cell.clear();
        } else if (row[i] != '`') {
            cell += row[i];
        }
    }
    return cells;
}

// Reads the first table under the exact header from docs/CONSOLE.md and compares it, as ordered
// pairs, with Console::commands(). The docs must therefore list the same commands in the same
// order, with the same usage and help texts.
TEST(Console, TheDocsListExactlyTheConsolesCommands) {
    std::ifstream readme(LUMENHALL_SOURCE_DIR "/docs/CONSOLE.md");
    ASSERT_TRUE(readme);
    std::vector<std::pair<std::string, std::string>> listed;
    std::string line;
    // Skips lines until the header matches character for character, spacing included, or the file
    // ends.
    while (std::getline(readme, line) && line != "| command | what it does |") {}
    // If the header was never found, getline hit the end and the stream tests false.
    ASSERT_TRUE(readme) << "docs/CONSOLE.md has no table of commands";
    std::getline(readme, line);  // the header's rule
    // rfind("|", 0) == 0 tests whether the line starts with "|"; the first line that doesn't ends
    // the table.
    while (std::getline(readme, line) && line.rfind("|", 0) == 0) {
        auto cells = cellsOf(line);
        // Every row must split into exactly two cells, so a "|" inside a description has to be
        // written "\|".
        ASSERT_EQ(cells.size(), 2u) << line;
        listed.emplace_back(cells[0], cells[1]);
    }
    std::vector<std::pair<std::string, std::string>> table;
    // Builds the expected list from the console's own table, in its order, with the same usage
    // form as the docs.
    for (const auto& c : console::Console::commands()) table.emplace_back(usageOf(c), std::string(c.help));
    EXPECT_EQ(listed, table);
}

// Every command must have its own line in the help text, and that line must also hold the
// command's help sentence.
TEST(Console, HelpListsEveryCommandOnALineOfItsOwn) {
    const auto help = console::Console::helpText();
    for (const auto& c : console::Console::commands()) {
        // The leading "\n  " anchors the usage to the start of an indented line. The trailing
        // space keeps "tap" from matching inside a longer word.
        const auto at = help.find("\n  " + usageOf(c) + " ");
        ASSERT_NE(at, std::string::npos) << usageOf(c);
        // Searches for the line's end from one past the match. If it is the last line, end is npos
        // and substr runs to the end of the text.
        const auto end = help.find('\n', at + 1);
        EXPECT_NE(help.substr(at, end - at).find(c.help), std::string::npos) << usageOf(c);
    }
}

// Fixture whose root() folder holds the files each test writes.
class ConsoleProgramTest : public test::LumenhallTest {};

// The program on the demo server, as scripts/run runs it: each command of the
// script leaves the device as it was, and the line after its echo says why.
TEST_F(ConsoleProgramTest, CommandsThatChangeNothingSayWhy) {
    // Each command of the script, paired with the whole line that must follow its echo in the
    // program's output.
    const struct {
        const char* command;
        const char* says;
    } cases[] = {
        {"bogus", "unknown command \"bogus\"; \"help\" lists the commands"},
        {"tap Nowhere", "nothing shows \"Nowhere\""},
        {"tap", "tap needs the text of a view"},
        {"tap #nowhere", "no view shows as #nowhere"},
        {"tap Nowhere x99", "tap takes x1 to x20"},
        {"key return", "no field is being edited; tap one first"},
        {"type abc", "no field is being edited; tap one first"},
        {"open", "open needs a URL"},
        {"open tavrixportal://appLockOption=1 from com.unknown",
         "the application took the URL and nothing changed; com.unknown is not a managed application, so what it "
         "asks is ignored"},
        {"open tavrixportal://appLockOption=1",
         "the application took the URL and nothing changed; no calling application is named, so what it asks is "
         "ignored"},
        {"push {", "the payload is no JSON"},
        {"post", "post needs a notification name"},
        {"post noSuchNotification", "nothing changed: nothing observes \"noSuchNotification\""},
        {"foreground", "the application is active already"},
        {"advance soon", "advance needs a number of seconds above 0 (at most ten years)"},
        {"advance -5", "advance needs a number of seconds above 0 (at most ten years)"},
        {"advance inf", "advance needs a number of seconds above 0 (at most ten years)"},
        {"advance 5", "the clock moved 5 seconds on and nothing changed; the lock checks run on \"foreground\""},
        {"wait forever", "wait needs a number of seconds from 0 to 86400"},
        {"wait 0", "nothing changed in 0 seconds"},
        {"wait until", "wait until needs the text of a view (or #<id>), e.g. \"wait until Open\""},
        {"wait until Nowhere 0.2", "timed out: nothing showed \"Nowhere\" in 0.2 seconds"},
        {"wait until #nowhere 0", "timed out: nothing showed #nowhere in 0 seconds"},
        {"wait until Nowhere 100000", "wait until takes at most 86400 seconds"},
        {"wait while", "wait while needs the text of a view (or #<id>), e.g. \"wait while In progress\""},
        {"wait while 同意 0.2", "timed out: \"同意\" still showed after 0.2 seconds"},
        {"wait while #nowhere 100000", "wait while takes at most 86400 seconds"},
        {"network maybe", "network needs \"on\", \"off\" or \"mobile\""},
        {"network on", "nothing changed: the network is on already"},
        {"rotate up", "rotate needs \"left\", \"right\" or \"portrait\""},
        {"rotate portrait", "the device is turned that way already"},
        {"system abc", "system needs a version such as 13.1 (one to three numbers with dots, the first from 1 to 99)"},
        {"system 13.1", "the system version is set before the launch: the first lines of a script, or the start "
                        "option --system <version>"},
        {"untrust", "untrust needs the id of an installed application"},
        {"untrust com.nothing", "com.nothing is not installed"},
        {"open tavrixportal://interfaceNum=2 from com.nothing scheme tavrix999",
         "com.nothing is not installed, so it declares no scheme"},
        {"scan", "scan needs a PNG file"},
        {"scan demo-login-qr.png", "no camera is running; the QR scan screen and the camera picker run one"},
        {"camera maybe", "camera needs \"allow\", \"deny\", \"none\" or \"open\""},
        {"camera open", "the home screen is not on top"},
        {"link", "link needs an address"},
        {"screen", "screen needs a class name"},
        {"screen NoSuchScreen", "no class NoSuchScreen is registered"},
        {"screen QZServerInfoView", "QZServerInfoView is no screen"},
    };
    // One command per line, in case order; the inner block closes the stream so the script is
    // flushed before the program reads it.
    const auto script = root() / "script.txt";
    {
        std::ofstream out(script);
        for (const auto& c : cases) out << c.command << "\n";
    }
    const auto home = root() / "device";
    // Runs the program on the script with the device folder as its home, and returns the exit
    // status with everything it printed.
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    // Matches "> command", a newline, then the expected line and a newline, so the answer must be
    // exactly the next line, not just contained in it.
    for (const auto& c : cases)
        EXPECT_NE(output.find(std::string("> ") + c.command + "\n" + c.says + "\n"), std::string::npos)
            << c.command << "\n" << output;
    // Nothing but the launch printed a screen.
    const auto screens = [&output = output] {
        std::size_t n = 0;
        // Each search starts one past the last match, so every "---- screen" header is counted
        // once.
        for (auto at = output.find("---- screen"); at != std::string::npos; at = output.find("---- screen", at + 1)) ++n;
        return n;
    }();
    // Only the launch's screen may appear; any command that changed the device would have printed
    // another.
    EXPECT_EQ(screens, 1u) << output;
}

// "system" in the first lines of a script runs before the launch; once the
// program runs, the version stays and "system" says why.
TEST_F(ConsoleProgramTest, SystemVersionBeforeTheLaunch) {
    const auto script = root() / "script.txt";
    // The temporary stream writes and closes within this statement. The script's comment line and
    // "system 13.1" come before "dump", while "system 12.0" comes after the program runs.
    std::ofstream(script) << "# on a newer system\nsystem 13.1\ndump\nsystem 12.0\nquit\n";
    auto [status, output] = test::runDemo(root() / "device", script);
    ASSERT_EQ(status, 0) << output;
    const auto set = output.find("> system 13.1\nthe device runs system 13.1\n");
    ASSERT_NE(set, std::string::npos) << output;
    // The answer to "system 13.1" must come before the first printed screen, which is the launch.
    EXPECT_LT(set, output.find("---- screen")) << "before the launch\n" << output;
    EXPECT_NE(output.find("> system 12.0\nthe system version is set before the launch"), std::string::npos) << output;
}

// The journey script as a new user runs it: one picture per screen, each a
// PNG of the screen at scale 2, named by number and screen class in the
// device folder; and pictures into places that cannot take them say why.
TEST_F(ConsoleProgramTest, PicturesOfEachScreenAndOfBadPlaces) {
    const auto script = root() / "script.txt";
    const auto notFolder = root() / "file";
    {
        // Copies the journey script up to, but not including, its "quit" line, so the added
        // picture commands run before the program ends.
        std::ifstream journey(LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/screens.txt");
        ASSERT_TRUE(journey);
        std::ofstream out(script);
        std::string line;
        while (std::getline(journey, line) && line != "quit") out << line << "\n";
        // Adds these checks in order: turning pictures on when they are on already; a picture into
        // a missing folder; a picture into a path under a regular file; a picture at a named path;
        // turning pictures off twice; then a push that prints one more screen with pictures off.
        out << "picture on\n"
            << "picture " << (root() / "missing" / "a.png").string() << "\n"
            << "picture " << (notFolder / "a.png").string() << "\n"
            << "picture " << (root() / "named.png").string() << "\n"
            << "picture off\n"
            << "picture off\n"
            << "post push_to_main_vc\n";
        // Makes "file" a regular file, so "file/a.png" has a non-folder as its parent.
        std::ofstream(notFolder) << "a file";
    }
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    const auto pictures = home / "pictures";
    // One picture per screen of the journey, numbered from 001 and named by the screen's class.
    const std::vector<std::string> expected = {
        "001-QZAuthorizationViewController.png", "002-QZLoginViewController2010.png", "003-QZHomeViewController.png",
        "004-QZGraphUnlockViewController.png", "005-QZLoginViewController2010.png"};
    auto listed = foundation::files::listDirectory(pictures);
    // Sorted, so the check does not depend on the order the folder is listed in.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected) << output;
    for (const auto& name : expected) {
        EXPECT_NE(output.find("picture: " + (pictures / name).string() + "\n"), std::string::npos) << name;
        auto picture = ui::readPng(pictures / name);
        ASSERT_TRUE(picture) << name;
        // 750 x 1334 is the 375 x 667 screen at scale 2.
        EXPECT_EQ(picture->width, 750);
        EXPECT_EQ(picture->height, 1334);
        // More than 500 pixels in that region must differ from the given colour, so the picture
        // shows the screen's texts and is not blank.
        EXPECT_GT(picture->countDifferent(40, 100, 700, 1300, 0xFFFFFFFF), 500) << name;  // the screen's texts
    }
    for (const std::string& says : std::vector<std::string>{
             "> picture on\npictures are on already\n",
             "no picture: the folder " + (root() / "missing").string() + " does not exist\n",
             "no picture: " + notFolder.string() + " is not a folder\n",
             "> picture off\npictures off\n> picture off\npictures are off already\n",
         })
        EXPECT_NE(output.find(says), std::string::npos) << says << "\n" << output;
    // A "picture" with a full path writes that file, outside the pictures folder.
    EXPECT_TRUE(ui::readPng(root() / "named.png"));
    // After the bad places the program went on: the last screen was printed, with no picture.
    EXPECT_NE(output.find("> post push_to_main_vc\n---- screen"), std::string::npos) << output;
    // The count is still five: neither the named picture nor the screen after "picture off" added
    // a file.
    EXPECT_EQ(foundation::files::listDirectory(pictures).size(), expected.size());
}

class ConsoleList : public test::LumenhallTest {};

// A list whose data changed and whose reload waits for the layout (a timer's
// tick reloaded it): "tap" lays the screen out first, so it reaches the row
// that shows the text now, not the cell that showed it before.
TEST_F(ConsoleList, ATapReachesTheRowThatShowsTheTextAfterAPendingReload) {
    // Both the data source and the delegate of the table; selected records the row index of each
    // selection.
    struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
        std::vector<std::string> names{"Mail", "Docs", "Chat"};
        std::vector<long> selected;
        long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(names.size()); }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
            // Reuses a queued cell with the "row" identifier when there is one, and makes a new
            // one otherwise.
            auto cell = table.dequeueReusableCell("row");
            if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
            cell->textLabel()->setText(names[static_cast<std::size_t>(ip.row)]);
            return cell;
        }
        void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip.row); }
    };
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    auto table = std::make_shared<ui::TableView>(screen->view()->bounds());
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    // Lays out the first order, so the cells show Mail, Docs and Chat.
    test::uitest::settle();

    // "Docs" moves from row 1 to row 2. The reload is only pending, so the cell that showed "Docs"
    // still sits at row 1.
    rows->names = {"Chat", "Mail", "Docs"};
    table->reloadData();
    // The input stream stays empty; commands go straight to execute.
    std::istringstream in;
    std::ostringstream out;
    console::Console console(in, out);
    EXPECT_TRUE(console.execute("tap Docs"));
    // Only row 2 may be selected, which proves the tap laid the table out before looking for
    // "Docs".
    EXPECT_EQ(rows->selected, std::vector<long>{2}) << out.str();
}

class ConsoleTap : public test::LumenhallTest {};

// Two distinct classes, so the answer can name the screen it went back to, "FirstScreen".
struct FirstScreen : ui::ViewController {};
struct SecondScreen : ui::ViewController {};

// Puts the texts on the screen, a label each.
void addTexts(ui::ViewController& screen, const std::vector<std::string>& texts) {
    // Labels 200 by 30 at x 20, stacked 40 apart from y 100: the first at y 100, the second at y
    // 140.
    double y = 100;
    for (const auto& text : texts) {
        auto label = std::make_shared<ui::Label>(ui::Rect{20, y, 200, 30});
        label->setText(text);
        screen.view()->addSubview(label);
        y += 40;
    }
}

// A tap lets the screen transitions it starts end, and its answer says what
// changed besides the screen: an alert closed (with the button tapped, also
// at a point), the screen it went back to, the end of the application; a tap
// that changes nothing still says so. The screen printed after the answer is
// the one the tap led to.
TEST_F(ConsoleTap, TheAnswerSaysWhatTheTapChanged) {
    // Sets acted to true only when the button at index 1 is clicked; the case expects tapping
    // "Retry" to set it. acted must point somewhere before any click.
    struct OldAlertDelegate : ui::AlertViewDelegate {
        bool* acted = nullptr;
        void alertViewClickedButtonAtIndex(ui::AlertView&, long index) override { *acted = index == 1; }
    };
    // Shared, so the lambda's copy keeps the delegate alive after the case ends.
    auto oldDelegate = std::make_shared<OldAlertDelegate>();
    const struct {
        const char* name;
        // Sets the stage on the shown navigation (first screen shown) and answers the command.
        std::function<std::string(ui::NavigationController&, bool& acted)> stage;
        std::string says;
        std::string gone;  // what the screen after the tap no longer shows
        bool acts;         // the tap ran the action
    } cases[] = {
        {"an alert's button runs its action",
         [](ui::NavigationController& nav, bool& acted) {
             // Only "Delete" sets acted; the message is the text that must be gone from the screen
             // after the tap.
             auto alert = ui::AlertController::create("Delete the draft?", "It cannot be undone.",
                                                      ui::AlertControllerStyle::Alert);
             alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
             alert->addAction(ui::AlertAction::create("Delete", ui::AlertActionStyle::Destructive,
                                                      [&acted](ui::AlertAction&) { acted = true; }));
             nav.topViewController()->presentViewController(alert, true);
             return "tap Delete";
         },
         "the alert \"Delete the draft?\" closed with \"Delete\"", "It cannot be undone.", true},
        {"the back item pops",
         [](ui::NavigationController& nav, bool&) {
             // Pushed with animation. The tap targets the back item by its id, and the answer must
             // name the screen it returns to.
             auto second = std::make_shared<SecondScreen>();
             addTexts(*second, {"Second"});
             nav.pushViewController(second, true);
             return "tap #Back";
         },
         "the screen went back to FirstScreen", "Second", false},
        {"an alert's action pops",
         [](ui::NavigationController& nav, bool& acted) {
             auto second = std::make_shared<SecondScreen>();
             addTexts(*second, {"Second"});
             nav.pushViewController(second, false);
             // No message, so "Saved" is the whole alert text the answer names.
             auto alert = ui::AlertController::create("Saved", std::nullopt, ui::AlertControllerStyle::Alert);
             alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default,
                                                      [&acted, &nav](ui::AlertAction&) {
                                                          acted = true;
                                                          // The action both closes the alert and pops, so the
                                                          // answer says both, in that order.
                                                          nav.popViewControllerAnimated(true);
                                                      }));
             second->presentViewController(alert, true);
             return "tap OK";
         },
         "the alert \"Saved\" closed with \"OK\"; the screen went back to FirstScreen", "Second", true},
        {"an older alert's button, tapped at its point; the alert named by its long message",
         [oldDelegate](ui::NavigationController&, bool& acted) {
             // Points the shared delegate at this run's flag.
             oldDelegate->acted = &acted;
             auto alert = std::make_shared<ui::AlertView>(
                 "", "没有网络：请在设置中打开无线局域网或蜂窝数据，然后再试一次；如果仍然不行，请联系你的管理员。\n错误 7",
                 oldDelegate, "Later", std::vector<std::string>{"Retry"});
             alert->show();
             // Lets the alert lay out so the "Retry" button exists and has its frame.
             test::uitest::settle();
             auto retry = test::uitest::findByText("Retry");
             const auto b = retry->bounds();
             // The centre of "Retry" in window coordinates, truncated to whole points for the "tap
             // at x y" command.
             const auto at = retry->convertPointTo({b.midX(), b.midY()}, retry->window().get());
             return "tap at " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y));
         },
         "the alert \"没有网络：请在设置中打开无线局域网或蜂窝数据，然后再试一次；如果仍然不行，请联系...\" closed with \"Retry\"",
         "没有网络", true},
        {"a label that takes no touch", [](ui::NavigationController&, bool&) { return "tap Plain"; },
         "\"Plain\" took the tap and nothing changed", "", false},
        // Last: the application stays ended.
        {"a button that ends the application",
         [](ui::NavigationController& nav, bool& acted) {
             // Placed at y 300, below the two labels. Its action ends the application, which is
             // why this case runs last.
             auto quit = std::make_shared<ui::Button>(ui::ButtonType::System);
             quit->setTitle("Quit", ui::ControlStateNormal);
             quit->setFrame({20, 300, 200, 44});
             quit->addTarget(nullptr, [&acted](ui::Control&) {
                 acted = true;
                 ui::Application::shared().exit(0);
             }, ui::ControlEventTouchUpInside);
             nav.topViewController()->view()->addSubview(quit);
             return "tap Quit";
         },
         "the application ended", "", true},
    };
    // Every case starts from a new navigation showing FirstScreen in its own window.
    for (const auto& c : cases) {
        auto first = std::make_shared<FirstScreen>();
        addTexts(*first, {"First", "Plain"});
        auto nav = std::make_shared<ui::NavigationController>(first);
        auto window = test::uitest::showInWindow(nav);
        bool acted = false;
        const auto command = c.stage(*nav, acted);
        // One second on the test clock lets the transitions the stage started finish before the
        // tap.
        test::uitest::advance(1);  // what the stage started has ended
        std::istringstream in;
        std::ostringstream out;
        console::Console console(in, out);
        // Prints the staged screen first; clearing the stream afterwards leaves only what the tap
        // prints.
        EXPECT_TRUE(console.execute("dump"));
        out.str("");
        EXPECT_TRUE(console.execute(command));
        const auto said = out.str();
        // Takes the first two lines: the first find ends the echo, and the second, from one past
        // it, ends the answer.
        EXPECT_EQ(said.substr(0, said.find('\n', said.find('\n') + 1) + 1), "> " + command + "\n" + c.says + "\n")
            << c.name << "\n" << said;
        EXPECT_EQ(acted, c.acts) << c.name;
        // A screen is printed exactly when the case names something gone; the plain label and the
        // quit button print none.
        EXPECT_EQ(said.find("---- screen") != std::string::npos, !c.gone.empty()) << c.name << "\n" << said;
        if (!c.gone.empty()) {
            // The gone text must not appear anywhere in the printed screen.
            EXPECT_EQ(said.find(c.gone, said.find("---- screen")), std::string::npos) << c.name << "\n" << said;
        }
        // Hides this case's window before the next case shows its own.
        window->setHidden(true);
    }
}

class ConsolePicture : public test::LumenhallTest {};

// A screen of width 0 has no picture: one line says so and the console goes on.
TEST_F(ConsolePicture, ScreenWithoutWidthSaysSoAndGoesOn) {
    auto window = test::uitest::showInWindow(std::make_shared<ui::ViewController>());
    // A width of 0 leaves nothing to draw, so both picture commands must refuse with the size in
    // their answer.
    ui::Screen::main().setSize({0, 667});
    std::istringstream in;
    std::ostringstream out;
    console::Console console(in, out);
    const auto file = root() / "zero.png";
    EXPECT_TRUE(console.execute("picture " + file.string()));
    EXPECT_TRUE(console.execute("picture on"));
    EXPECT_NE(out.str().find("no picture: the screen has no size (0 x 667)\n"), std::string::npos) << out.str();
    // The refused picture left no file behind.
    EXPECT_FALSE(foundation::files::exists(file));
    // Back at 375 x 667, the same command writes a readable PNG.
    ui::Screen::main().setSize({375, 667});
    EXPECT_TRUE(console.execute("picture " + file.string()));
    EXPECT_NE(out.str().find("picture: " + file.string() + "\n"), std::string::npos) << out.str();
    EXPECT_TRUE(ui::readPng(file));
}

// What is no picture file is refused at once, in one line, and stays as it
// was: a named pipe and a device for "scan", a named pipe for "picture".
TEST_F(ConsolePicture, ScanAndPictureRefuseWhatIsNoRegularFile) {
    auto window = test::uitest::showInWindow(std::make_shared<ui::ViewController>());
    // A running video capture session gives "scan" a camera to feed.
    auto session = std::make_shared<sys::CaptureSession>();
    session->addInput(sys::CaptureDeviceInput::deviceInputWithDevice(
        sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo)));
    session->startRunning();
    const auto pipe = root() / "pipe.png";
    // Creates a named pipe with a .png name; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = root() / "huge.png";
    ASSERT_TRUE(sys::QrImage::writePng("a code", huge, 4));
    // Grows a valid PNG one byte past the limit, so only its size can be the reason for the
    // refusal.
    std::filesystem::resize_file(huge, ui::kLargestImageFileBytes + 1);
    const auto code = root() / "code.png";
    ASSERT_TRUE(sys::QrImage::writePng("a code", code, 4));

    std::istringstream in;
    std::ostringstream out;
    console::Console console(in, out);
    const struct {
        std::string command;
        std::string says;
    } cases[] = {
        {"scan " + pipe.string(), "scan refused: " + pipe.string() + " is a named pipe, not a regular file\n"},
        {"scan /dev/zero", "scan refused: /dev/zero is a character device, not a regular file\n"},
        {"scan " + huge.string(), "scan refused: " + huge.string() + " is larger than " +
                                      std::to_string(ui::kLargestImageFileBytes) + " bytes\n"},
        {"scan " + code.string(), "the camera saw 1 code(s) and nothing changed\n"},
        {"picture " + pipe.string(),
         "no picture: " + pipe.string() + " is a named pipe, not a regular file, and stays as it is\n"},
    };
    // Each case checks only its own output: the echo line, then text that starts with the expected
    // answer.
    for (const auto& c : cases) {
        out.str("");
        EXPECT_TRUE(console.execute(c.command));
        EXPECT_EQ(out.str().substr(0, out.str().find("\n") + 1), "> " + c.command + "\n") << out.str();
        // Compares exactly as many characters as the expected answer, so later lines do not
        // matter.
        EXPECT_EQ(out.str().substr(out.str().find("\n") + 1, c.says.size()), c.says) << out.str();
    }
    // lstat checks the path itself without following links; the pipe must still be a named pipe
    // after "picture" refused it.
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    session->stopRunning();
}

class ConsoleRecords : public test::LumenhallTest {
protected:
    // The "opened URL: " lines of what the console said after `command`.
    std::vector<std::string> urlLinesAfter(console::Console& console, std::ostringstream& out, const std::string& command) {
        out.str("");
        EXPECT_TRUE(console.execute(command));
        std::vector<std::string> lines;
        std::istringstream said(out.str());
        for (std::string line; std::getline(said, line);)
            if (line.rfind("opened URL: ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// A long session opens more URLs than the device keeps: the console, which
// prints after each command, still says each one once and in order. URLs
// that came and went between two prints are said in one line with their count.
TEST_F(ConsoleRecords, SaysEveryOpenedUrlInOrderWhileOnlyTheLastOnesAreKept) {
    auto& app = ui::Application::shared();
    std::istringstream in;
    std::ostringstream out;
    console::Console console(in, out);
    std::size_t opened = 0;
    // Opens count URLs numbered by a running counter, so each is unique; openURL is expected to
    // return false for every one. Returns the lines the console should print for them.
    auto open = [&](std::size_t count) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < count; ++i, ++opened) {
            const auto url = "nowhere://" + std::to_string(opened);
            EXPECT_FALSE(app.openURL(url));
            lines.push_back("opened URL: " + url);
        }
        return lines;
    };
    // Six batches of 100: each "status" must print exactly its own batch's lines, in order, and
    // nothing from earlier batches.
    for (int batch = 0; batch < 6; ++batch) {
        const auto lines = open(100);
        EXPECT_EQ(urlLinesAfter(console, out, "status"), lines) << "batch " << batch;
    }
    // The size counts every URL ever opened (600 here), while iterating yields only the kept ones.
    EXPECT_EQ(app.openedURLs().size(), opened);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(app.openedURLs().begin(), app.openedURLs().end())),
              ui::Application::kKeptOpenedURLs);

    // Opens three more URLs than the device keeps before printing again, so the first three of
    // this run are gone before "status" is run.
    auto lines = open(ui::Application::kKeptOpenedURLs + 3);
    lines.erase(lines.begin(), lines.begin() + 3);
    // The three lost URLs are reported in one line with their count, ahead of the kept ones.
    lines.insert(lines.begin(), "opened URL: 3 earlier ones not kept");
    EXPECT_EQ(urlLinesAfter(console, out, "status"), lines);
    // A second "status" with nothing newly opened prints no URL lines.
    EXPECT_TRUE(urlLinesAfter(console, out, "status").empty()) << "each URL is said once";
}

}  // namespace
