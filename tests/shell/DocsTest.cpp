// The command lines that README.md, docs/ and the journeys' headers show stay
// true: every script they name exists and takes the options shown, every file
// they feed it exists; every journey starts on a new device in the one way a
// user does, and docs/JOURNEYS.md lists each journey and a test that exists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = LUMENHALL_SOURCE_DIR;

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A command line as a reader would type it, and where it was shown.
struct Shown {
    std::string line;
    std::string where;
};

// The command lines of a Markdown file: the lines of its sh blocks (their
// comments dropped) and the code spans that run a script.
std::vector<Shown> commandLinesOfMarkdown(const fs::path& file) {
    std::vector<Shown> shown;
    bool inBlock = false;
    const auto lines = linesOf(file);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto& line = lines[n];
        const std::string where = file.filename().string() + ":" + std::to_string(n + 1);
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock && line == "```sh";
            continue;
        }
        if (inBlock) {
            shown.push_back({line.substr(0, line.find(" #")), where});
            continue;
        }
        static const std::regex span("`([^`]*(scripts/|run-demo)[^`]*)`");
        for (std::sregex_iterator it(line.begin(), line.end(), span), end; it != end; ++it)
            shown.push_back({(*it)[1], where});
    }
    return shown;
}

// The run lines of a journey's header: its comment lines that run a script.
std::vector<Shown> runLinesOfJourney(const fs::path& file) {
    std::vector<Shown> shown;
    for (const auto& line : linesOf(file)) {
        if (line.rfind('#', 0) != 0) break;
        if (line.find("scripts/run") != std::string::npos) shown.push_back({line.substr(1), file.filename().string()});
    }
    return shown;
}

std::vector<fs::path> journeys() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSource / "tools/demo-server/journeys"))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// What a script says of how it is called: the lines of its opening comment
// (or docstring) that name it.
std::string usageOf(const fs::path& script) {
    const std::string name = "scripts/" + script.filename().string();
    std::string usage;
    int n = 0;
    for (const auto& line : linesOf(script)) {
        if (++n > 40) break;
        if (line.find(name) != std::string::npos || line.find(script.filename().string() + " <") != std::string::npos)
            usage += line + "\n";
    }
    return usage;
}

// Checks one command line: each script it runs exists, can be run and names
// each option and keyword shown in its usage; each file read with "<" exists.
void expectRuns(const Shown& shown) {
    const auto words = wordsOf(shown.line);
    bool ranOne = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& word = words[i];
        if (word == "<" && i + 1 < words.size() && words[i + 1].front() != '<') {
            EXPECT_TRUE(fs::is_regular_file(kSource / words[i + 1])) << shown.where << ": " << shown.line;
            continue;
        }
        if (word.rfind("scripts/", 0) != 0 && word.find("/run-demo") == std::string::npos) continue;
        const fs::path script = kSource / word;
        ranOne = true;
        ASSERT_TRUE(fs::is_regular_file(script)) << shown.where << ": no " << word;
        EXPECT_EQ(::access(script.c_str(), X_OK), 0) << shown.where << ": " << word << " cannot be run";
        const auto usage = usageOf(script);
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const auto& argument = words[j];
            if (argument == "<" || argument == "|" || argument.find(')') != std::string::npos) break;
            // Options and keywords (asan|tsan); values such as 13.1 or a folder are the reader's.
            static const std::regex keyword("-[-a-z]+|[a-z]+(\\|[a-z]+)*");
            if (j == i + 1 && word.find("run-demo") != std::string::npos) continue;  // the build folder
            if (!std::regex_match(argument, keyword)) continue;
            std::istringstream alternatives(argument);
            for (std::string one; std::getline(alternatives, one, '|');)
                EXPECT_NE(usage.find(one), std::string::npos)
                    << shown.where << ": " << word << " does not take " << one << "\n" << usage;
        }
    }
    EXPECT_TRUE(ranOne) << shown.where << ": runs no script: " << shown.line;
}

TEST(Docs, EveryCommandLineOfTheReadmeTheDocsAndTheJourneysRuns) {
    std::vector<Shown> shown;
    for (const auto& file : {kSource / "README.md", kSource / "docs/CONSOLE.md", kSource / "docs/JOURNEYS.md",
                             kSource / "docs/SCREENS.md", kSource / "docs/DESIGN.md"}) {
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        for (auto& line : commandLinesOfMarkdown(file)) shown.push_back(std::move(line));
    }
    for (const auto& journey : journeys())
        for (auto& line : runLinesOfJourney(journey)) shown.push_back(std::move(line));
    for (auto& line : runLinesOfJourney(kSource / "tools/demo-server/journey.txt")) shown.push_back(std::move(line));
    ASSERT_GT(shown.size(), journeys().size());
    for (const auto& s : shown) {
        if (s.line.find_first_not_of(' ') == std::string::npos) continue;
        expectRuns(s);
    }
}

// Each journey says in its header how it is run, naming itself; one that runs
// on a new device (--fresh) passes the consent page as a user does, with a tap.
TEST(Docs, EveryJourneyNamesItsRunAndStartsFromTheConsentTapped) {
    auto all = journeys();
    all.push_back(kSource / "tools/demo-server/journey.txt");
    for (const auto& journey : all) {
        const auto name = journey.filename().string();
        const auto runs = runLinesOfJourney(journey);
        const auto own = std::find_if(runs.begin(), runs.end(), [&](const Shown& s) {
            return s.line.find("< tools/demo-server/" + std::string(name == "journey.txt" ? "" : "journeys/") + name) !=
                   std::string::npos;
        });
        ASSERT_NE(own, runs.end()) << name << " does not say how it is run";
        if (own->line.find("--fresh") == std::string::npos) {
            // Only a journey that goes on from the device another one left.
            EXPECT_NE(own->line.find("LUMENHALL_HOME="), std::string::npos) << name << ": " << own->line;
            continue;
        }
        bool consented = false;
        for (const auto& line : linesOf(journey)) {
            if (line == "tap 同意") consented = true;
            EXPECT_FALSE(!consented && line == "post notigicationPushToLogin")
                << name << ": passes the consent page without the user's tap";
        }
        EXPECT_TRUE(consented) << name << " never taps 同意";
    }
}

TEST(Docs, TheJourneyListNamesEachJourneyOnceWithATestThatExists) {
    std::multiset<std::string> listed;
    static const std::regex row(R"(^\| `([^`]+\.txt)` \| .+ \| `([^`]+\.cpp)` \|$)");
    for (const auto& line : linesOf(kSource / "docs/JOURNEYS.md")) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        listed.insert(m[1]);
        EXPECT_TRUE(fs::is_regular_file(kSource / "tests/shell" / m[2].str())) << line;
    }
    std::multiset<std::string> files;
    for (const auto& journey : journeys()) files.insert(journey.filename().string());
    EXPECT_EQ(listed, files);
}

}  // namespace
