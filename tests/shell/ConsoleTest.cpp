// The console: its one table of commands serves the parser, "help" and the
// README's list; a command that changes nothing says why in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/Console.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

std::string usageOf(const console::Console::Command& c) {
    std::string usage(c.name);
    if (!c.arguments.empty()) usage.append(" ").append(c.arguments);
    return usage;
}

// The cells of a Markdown table row; "\|" is a "|" inside a cell. Backticks
// are dropped: they only format the text.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') - cell.find_first_not_of(' ') + 1));
            cell.clear();
        } else if (row[i] != '`') {
            cell += row[i];
        }
    }
    return cells;
}

TEST(Console, ReadmeListsExactlyTheConsolesCommands) {
    std::ifstream readme(LUMENHALL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme);
    std::vector<std::pair<std::string, std::string>> listed;
    std::string line;
    while (std::getline(readme, line) && line != "| command | what it does |") {}
    ASSERT_TRUE(readme) << "the README has no table of commands";
    std::getline(readme, line);  // the header's rule
    while (std::getline(readme, line) && line.rfind("|", 0) == 0) {
        auto cells = cellsOf(line);
        ASSERT_EQ(cells.size(), 2u) << line;
        listed.emplace_back(cells[0], cells[1]);
    }
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& c : console::Console::commands()) table.emplace_back(usageOf(c), std::string(c.help));
    EXPECT_EQ(listed, table);
}

TEST(Console, HelpListsEveryCommandOnALineOfItsOwn) {
    const auto help = console::Console::helpText();
    for (const auto& c : console::Console::commands()) {
        const auto at = help.find("\n  " + usageOf(c) + " ");
        ASSERT_NE(at, std::string::npos) << usageOf(c);
        const auto end = help.find('\n', at + 1);
        EXPECT_NE(help.substr(at, end - at).find(c.help), std::string::npos) << usageOf(c);
    }
}

class ConsoleProgramTest : public test::LumenhallTest {};

// The program on the demo server, as scripts/run runs it: each command of the
// script leaves the device as it was, and the line after its echo says why.
TEST_F(ConsoleProgramTest, CommandsThatChangeNothingSayWhy) {
    const struct {
        const char* command;
        const char* says;
    } cases[] = {
        {"bogus", "unknown command \"bogus\"; \"help\" lists the commands"},
        {"tap Nowhere", "nothing shows \"Nowhere\""},
        {"tap", "tap needs the text of a view"},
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
        {"network maybe", "network needs \"on\" or \"off\""},
        {"network on", "nothing changed: the network is on already"},
    };
    const auto script = root() / "script.txt";
    {
        std::ofstream out(script);
        for (const auto& c : cases) out << c.command << "\n";
    }
    const auto home = root() / "device";
    const std::string command = "LUMENHALL_HOME='" + home.string() + "' '" LUMENHALL_SOURCE_DIR
                                "/tools/demo-server/run-demo' '" LUMENHALL_BUILD_DIR "' < '" + script.string() +
                                "' 2>&1";
    auto [status, output] = test::runCommand(command);
    EXPECT_EQ(status, 0) << output;
    for (const auto& c : cases)
        EXPECT_NE(output.find(std::string("> ") + c.command + "\n" + c.says + "\n"), std::string::npos)
            << c.command << "\n" << output;
    // Nothing but the launch printed a screen.
    const auto screens = [&output = output] {
        std::size_t n = 0;
        for (auto at = output.find("---- screen"); at != std::string::npos; at = output.find("---- screen", at + 1)) ++n;
        return n;
    }();
    EXPECT_EQ(screens, 1u) << output;
}

}  // namespace
