// Every text key the application's code passes to the localised-text lookup
// is in each "languageSwitch" table: the check itself on a fixture tree, then
// on the application's own sources and tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/StringsTable.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A literal naming a screen's text: "QZ<Name>Controller|View|Window|Handler…_<text>".
bool isScreenKey(const std::string& literal) {
    // The pattern is compiled once. regex_match requires the whole literal to fit: "QZ", a name,
    // one of four suffixes, optional trailing letters, then "_" and the text. "QZDemoModel_field"
    // lacks a suffix and "QZDemoViewController" lacks the "_" part, so neither counts as a key.
    static const std::regex kScreenKey("QZ[A-Za-z0-9]+(Controller|View|Window|Handler)[A-Za-z0-9]*_[A-Za-z0-9_]+");
    return std::regex_match(literal, kScreenKey);
}

// Keys found in the sources, split by whether each is complete or only begins a key built at run
// time.
struct NamedKeys {
    // Each of these must appear word for word in every table.
    std::set<std::string> keys;
    // Literals ending in "_": the start of keys the code composes.
    std::set<std::string> prefixes;
};

// A key ending in "_" goes to prefixes and any other key goes to keys. The key must not be empty,
// and both call sites in keysNamedUnder make sure of that.
void addKey(NamedKeys& named, const std::string& key) {
    (key.back() == '_' ? named.prefixes : named.keys).insert(key);
}

// The keys named in the .cpp and .h files under `folder`: the arguments of
// QZLocalizedString("…") and the screen-key literals.
NamedKeys keysNamedUnder(const fs::path& folder) {
    NamedKeys named;
    // The walk is recursive. Entries that are not regular .cpp or .h files, such as notes.txt in
    // the fixture, are skipped, and an unreadable file scans as empty.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = foundation::files::readFile(entry.path()).value_or("");
        constexpr std::string_view kCall = "QZLocalizedString(\"";
        // Each search resumes one byte past the last hit, so every call is found once, and the key
        // runs to the next quote.
        for (auto at = text.find(kCall); at != std::string::npos; at = text.find(kCall, at + 1)) {
            const auto begin = at + kCall.size();
            const auto end = text.find('"', begin);
            // The check end > begin drops QZLocalizedString(""). A call whose argument is not a
            // plain literal, such as std::string("…") + suffix, does not match kCall, so its
            // literal is picked up by the screen-key scan below instead.
            if (end != std::string::npos && end > begin) addKey(named, text.substr(begin, end - begin));
        }
        // Every literal that opens with "QZ" is tested against the screen-key pattern, whether or
        // not it is passed to a lookup.
        for (auto at = text.find("\"QZ"); at != std::string::npos; at = text.find("\"QZ", at + 1)) {
            const auto end = text.find('"', at + 1);
            // An unterminated literal ends the scan of this file.
            if (end == std::string::npos) break;
            const std::string literal = text.substr(at + 1, end - at - 1);
            if (isScreenKey(literal)) addKey(named, literal);
        }
    }
    return named;
}

// Collects every languageSwitch.strings at any depth. Sorting makes the order, and so the
// comparison in EveryKeyTheApplicationNamesIsInEachTable, independent of the directory iteration
// order.
std::vector<fs::path> tablesUnder(const fs::path& resources) {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::recursive_directory_iterator(resources))
        if (entry.is_regular_file() && entry.path().filename() == "languageSwitch.strings") tables.push_back(entry.path());
    std::sort(tables.begin(), tables.end());
    return tables;
}

// For each table (relative to `resources`) that lacks something: the keys it
// lacks, "<prefix>…" for a composed key of which it holds none, or the reason
// it is no string table.
std::map<std::string, std::vector<std::string>> gaps(const NamedKeys& named, const fs::path& resources) {
    // Only a table with at least one gap gets an entry, so an empty map means every table covers
    // every key.
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& path : tablesUnder(resources)) {
        // Tables are reported by their path relative to resources, e.g.
        // "zh-Hant.lproj/languageSwitch.strings".
        const std::string name = fs::relative(path, resources).string();
        std::string error;
        const auto table = foundation::strings::parse(foundation::files::readFile(path).value_or(""), &error);
        // A table that fails to parse gets one entry holding the parser's message and is not
        // checked for keys.
        if (!table) {
            out[name].push_back("not a string table: " + error);
            continue;
        }
        for (const auto& key : named.keys)
            if (!table->contains(key)) out[name].push_back(key);
        for (const auto& prefix : named.prefixes) {
            // lower_bound finds the first key not below the prefix. Any keys that start with the
            // prefix all sort together right there, so checking that one key is enough. With only
            // "QZDemoViewController_noticeboard" present, "_notice_" sorts before "_noticeb"
            // because '_' is below 'b'. The lookup therefore lands on noticeboard, which lacks the
            // prefix, and a gap is recorded.
            auto next = table->lower_bound(prefix);
            if (next == table->end() || !next->first.starts_with(prefix)) out[name].push_back(prefix + "…");
        }
    }
    return out;
}

// On failure, an ASSERT inside a void helper ends only the helper; the calling test carries on.
void write(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(foundation::files::writeFileAtomic(path, text)) << path;
}

TEST(TextKeyCoverage, FixtureTreeShowsEachGap) {
    test::TempDir tree("text-keys");
    // The fixture holds one lookup literal, two screen keys, one composed prefix and three
    // literals that are not keys.
    write(tree.path() / "src/screens/QZDemoViewController.cpp",
          "auto a = QZLocalizedString(\"alert_title\");\n"
          "const char* kRows[] = {\"QZDemoViewController_row_one\", \"QZDemoViewController_row_two\"};\n"
          "auto b = QZLocalizedString(std::string(\"QZDemoViewController_notice_\") + suffix);\n"
          "const char* notKeys[] = {\"QZDemoModel_field\", \"QZDemoViewController\", \"plain\"};\n");
    write(tree.path() / "src/QZDemoHandler.h", "inline const char* kKey = \"QZDemoHandler_done\";\n");
    // This file is neither .cpp nor .h, so its screen-like literal must not be collected.
    write(tree.path() / "src/notes.txt", "\"QZDemoViewController_in_a_text_file\"\n");

    const NamedKeys named = keysNamedUnder(tree.path() / "src");
    EXPECT_EQ(named.keys, (std::set<std::string>{"alert_title", "QZDemoViewController_row_one",
                                                 "QZDemoViewController_row_two", "QZDemoHandler_done"}));
    EXPECT_EQ(named.prefixes, (std::set<std::string>{"QZDemoViewController_notice_"}));

    // "QZDemoViewController_notice_a" satisfies the prefix, and the leading comment line must not
    // stop the parse.
    const std::string complete =
        "/* fixture */\n\"alert_title\" = \"Notice\";\n\"QZDemoViewController_row_one\" = \"One\";\n"
        "\"QZDemoViewController_row_two\" = \"Two\";\n\"QZDemoHandler_done\" = \"Done\";\n"
        "\"QZDemoViewController_notice_a\" = \"A\";\n";
    const fs::path resources = tree.path() / "resources";
    write(resources / "en.lproj/languageSwitch.strings", complete);
    write(resources / "zh-Hans.lproj/languageSwitch.strings", complete);
    // This table sits one level deeper, under a bundle, and is reached by the recursive walk.
    write(resources / "Embedded.bundle/zh-Hans.lproj/languageSwitch.strings", complete);
    write(resources / "zh-Hant.lproj/languageSwitch.strings", complete);
    EXPECT_TRUE(gaps(named, resources).empty());

    // One key gone from one table: that table, that key, nothing else.
    std::string lacking = complete;
    const std::string row = "\"QZDemoViewController_row_two\" = \"Two\";\n";
    lacking.erase(lacking.find(row), row.size());
    write(resources / "zh-Hant.lproj/languageSwitch.strings", lacking);
    using Gaps = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(gaps(named, resources), (Gaps{{"zh-Hant.lproj/languageSwitch.strings", {"QZDemoViewController_row_two"}}}));

    // No composed key for a prefix; a table that does not parse.
    write(resources / "zh-Hant.lproj/languageSwitch.strings", complete);
    std::string noNotice = complete;
    // Cutting the text at the notice line removes that entry, since it is the last one.
    noNotice.resize(noNotice.find("\"QZDemoViewController_notice_a\""));
    // "noticeboard" shares the letters but not the "_notice_" prefix, so the prefix still counts
    // as missing.
    write(resources / "en.lproj/languageSwitch.strings", noNotice + "\"QZDemoViewController_noticeboard\" = \"x\";\n");
    // An entry with no value and no ";" makes the whole table fail to parse.
    write(resources / "Embedded.bundle/zh-Hans.lproj/languageSwitch.strings", complete + "\"broken\" = ");
    const Gaps found = gaps(named, resources);
    // zh-Hans and zh-Hant are complete again, so exactly two tables report gaps.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.at("en.lproj/languageSwitch.strings"), std::vector<std::string>{"QZDemoViewController_notice_…"});
    ASSERT_EQ(found.at("Embedded.bundle/zh-Hans.lproj/languageSwitch.strings").size(), 1u);
    EXPECT_TRUE(found.at("Embedded.bundle/zh-Hans.lproj/languageSwitch.strings")[0].starts_with("not a string table"));
}

TEST(TextKeyCoverage, EveryKeyTheApplicationNamesIsInEachTable) {
    // LUMENHALL_SOURCE_DIR is supplied at build time. The whole application tree, resources
    // included, is scanned.
    const fs::path source = fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall";
    const fs::path resources = source / "resources";
    // Pins the set of tables, so adding or removing one changes this list and fails here. The
    // sorted order puts the uppercase bundle name first.
    EXPECT_EQ(tablesUnder(resources),
              (std::vector<fs::path>{resources / "QZPortalRelevanceSDKResources.bundle/zh-Hans.lproj/languageSwitch.strings",
                                     resources / "en.lproj/languageSwitch.strings",
                                     resources / "zh-Hans.lproj/languageSwitch.strings",
                                     resources / "zh-Hant.lproj/languageSwitch.strings"}));
    const NamedKeys named = keysNamedUnder(source);
    // The scan reaches the lookups: a few keys of different screens, and the notice lines' prefix.
    for (const char* key : {"QZDatabaseOperation_should_add_trust", "QZSecurityCertificateWindow_safety",
                            "QZNewAppDetailViewController_app_kinds", "alertView_sure_button_title"})
        EXPECT_TRUE(named.keys.contains(key)) << key;
    EXPECT_TRUE(named.prefixes.contains("QZNewAppDetailViewController_app_policy_"));
    // Reports one failure per table, listing each missing key or prefix on its own line.
    for (const auto& [table, missing] : gaps(named, resources)) {
        std::string list;
        for (const auto& key : missing) list += "\n  " + key;
        ADD_FAILURE() << table << " lacks " << missing.size() << ":" << list;
    }
}

}  // namespace
