// Localised text: the language resource derived from the stored choice, the
// lookup in the language folders, embedded mode, and the string-table format.

#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/StringsTable.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/LumenhallTest.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

using foundation::Value;
namespace fs = std::filesystem;

// Fixture for the language tests. The shared store is used through store(), and raw() reads the
// same user defaults directly, so each check sees both what the store reports and the form it
// actually saved.
class LocalisedTextTest : public test::LumenhallTest {
protected:
    // One shared instance for the whole test, so each loop iteration starts from whatever the
    // previous row stored.
    static QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    // Bypasses the store and returns the stored value as saved, which lets a test tell a wrapped
    // value from a plain one.
    static Value raw(std::string_view key) { return foundation::UserDefaults::standardUserDefaults().objectForKey(key); }
    static void write(const fs::path& path, const std::string& text) {
        // The ASSERT only ends this helper, not the calling test, and the path is streamed into
        // the message so a failed write names the file.
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, text)) << path;
    }
    // A bundle of our own whose folders say which one answered.
    fs::path makeBundle() {
        // The bundle lives under the test root, so it is gone with each test's files.
        fs::path b = root() / "TestBundle";
        // Read from the real main bundle before the path is switched below, because afterwards the
        // lookup would land in this new bundle; value_or("") writes an empty file when the real
        // one cannot be read.
        fs::path keys = foundation::bundle::mainBundlePath() / "Keys.plist";  // the wrapping keys
        write(b / "Keys.plist", foundation::files::readFile(keys).value_or(""));
        // Each main language folder answers "who" with its own name, for example "main zh-Hant"
        // from the zh-Hant folder, so an expected text names the folder that was read.
        for (const char* lang : {"en", "zh-Hans", "zh-Hant"})
            write(b / (std::string(lang) + ".lproj") / "languageSwitch.strings",
                  "\"who\" = \"main " + std::string(lang) + "\";\n");
        // The resources bundle has only zh-Hans and en folders, marked "sdk" so their answers
        // cannot be confused with the main folders.
        write(b / "QZPortalRelevanceSDKResources.bundle/zh-Hans.lproj/languageSwitch.strings", "\"who\" = \"sdk zh-Hans\";");
        write(b / "QZPortalRelevanceSDKResources.bundle/en.lproj/languageSwitch.strings", "\"who\" = \"sdk en\";");
        // Switched only after every file exists, so no lookup ever sees a half-built bundle.
        foundation::bundle::setMainBundlePath(b);
        return b;
    }
};

// Each row is a stored choice, the first system language, and the expected resource. "0" follows
// the system: en-GB gives en, zh-Hant-TW gives zh-Hant, and fr-FR gives en. "1", "2" and "3" fix
// zh-Hans, zh-Hant and en whatever the system says. "7" and "-1" give an empty resource, while
// "abc" behaves like "0", so zh-Hant-HK gives zh-Hant.
TEST_F(LocalisedTextTest, ChoiceAndSystemLanguageGiveTheResource) {
    const struct {
        const char* choice;
        const char* systemFirst;
        const char* resource;
    } cases[] = {
        {"0", "en-GB", "en"},         {"0", "zh-Hant-TW", "zh-Hant"}, {"0", "zh-Hans-CN", "zh-Hans"},
        {"0", "fr-FR", "en"},         {"1", "en-GB", "zh-Hans"},      {"2", "en-GB", "zh-Hant"},
        {"2", "zh-Hans-CN", "zh-Hant"}, {"3", "zh-Hans-CN", "en"},    {"7", "en-GB", ""},
        {"-1", "zh-Hans-CN", ""},     {"abc", "zh-Hant-HK", "zh-Hant"},
    };
    auto& s = store();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " / " + c.systemFirst);
        // Only the first preferred language changes from row to row; the second is always en-US.
        foundation::locale::setPreferredLanguages({c.systemFirst, "en-US"});
        // Setting the choice also computes the resource, since both are checked straight after
        // with no other call between.
        s.setUserLanguageSwitch(c.choice);
        EXPECT_EQ(s.userLanguageSwitch(), c.choice);
        // The choice is saved wrapped, and unwrapping the raw value must give back exactly the
        // text that was set.
        EXPECT_EQ(NSStringEncrypto::AES128Decrypt(raw("__QZlanguageSwitch").stringValue()), c.choice);
        EXPECT_EQ(s.userLanguageResource(), c.resource);
        const std::string stored = raw("__QZUserLanguageResource").stringValue();
        EXPECT_EQ(*c.resource ? NSStringEncrypto::AES128Decrypt(stored) : stored, c.resource);  // wrapped
    }
}

TEST_F(LocalisedTextTest, EmptyChoiceKeepsTheResourceAndMissingChoiceFollowsTheSystem) {
    auto& s = store();
    foundation::locale::setPreferredLanguages({"zh-Hans-CN"});
    s.setUserLanguageSwitch("2");
    // An empty choice is saved as an empty value, and the resource derived from the earlier "2"
    // (zh-Hant) stays, even though the system now says zh-Hans.
    s.setUserLanguageSwitch("");
    EXPECT_EQ(s.userLanguageSwitch(), "");
    EXPECT_EQ(raw("__QZlanguageSwitch"), Value(""));
    EXPECT_EQ(s.userLanguageResource(), "zh-Hant");

    // nullopt removes the stored key, so the raw value is Value(). The resource then follows the
    // system again: zh-Hans-CN gives zh-Hans.
    s.setUserLanguageSwitch(std::nullopt);
    EXPECT_EQ(raw("__QZlanguageSwitch"), Value());
    EXPECT_EQ(s.userLanguageResource(), "zh-Hans");

    // The same choice again picks up a change of the system language.
    s.setUserLanguageSwitch("0");
    // A change of the system language alone does not recompute the resource. It stays zh-Hans
    // until the choice is set again, even to the same "0".
    foundation::locale::setPreferredLanguages({"en-AU"});
    EXPECT_EQ(s.userLanguageResource(), "zh-Hans");
    s.setUserLanguageSwitch("0");
    EXPECT_EQ(s.userLanguageResource(), "en");

    // The choice reaches the disk with the resource.
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(store().userLanguageSwitch(), "0");
    EXPECT_EQ(store().userLanguageResource(), "en");
}

TEST_F(LocalisedTextTest, LookupAnswersInTheChosenLanguageAndTheKeyWhenMissing) {
    auto& s = store();
    const struct {
        const char* choice;
        const char* back;
    } cases[] = {{"1", "返回"}, {"2", "返回"}, {"3", "Back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        s.setUserLanguageSwitch(c.choice);
        EXPECT_EQ(QZLocalizedString("QZSetLanguageSwitchViewController_back"), c.back);
        // A key that no table has comes back as the key itself.
        EXPECT_EQ(QZLocalizedString("NoScreen_no_such_text"), "NoScreen_no_such_text");
        // The InfoPlist table gives the same display name for every choice in the loop.
        EXPECT_EQ(QZLanguageUtil::localizedString("CFBundleDisplayName", QZLanguageUtil::kInfoPlistTable), "Lumenhall");
        // An unknown table name answers like a missing key: the key comes back.
        EXPECT_EQ(QZLanguageUtil::localizedString("QZSetLanguageSwitchViewController_back", "NoSuchTable"),
                  "QZSetLanguageSwitchViewController_back");
    }
    s.setUserLanguageSwitch("1");
    EXPECT_EQ(QZLocalizedString("QZFeedbackController_describe_problem"), "请描述您遇到的问题");
    s.setUserLanguageSwitch("2");
    EXPECT_EQ(QZLocalizedString("QZFeedbackController_describe_problem"), "請描述您遇到的問題");
    // A table name with a parent-directory step answers with an empty text, not with the key as an
    // unknown table does.
    EXPECT_EQ(QZLanguageUtil::localizedString("QZFeedbackController_describe_problem", "../en.lproj/languageSwitch"), "");

    // Counted texts in English: the singular for one, the plural for none and several.
    s.setUserLanguageSwitch("3");
    const struct {
        const char* key;
        const char* one;
        const char* several;
    } counted[] = {
        {"QZLoginViewController_password_error_footer", " attempt left", " attempts left"},
        {"QZGULoginGestureCodeView_password_wrong_footer", " attempt left", " attempts left"},
        {"QZAPPCenterViewController_view_bar_update_notice_footer",
         " application with a new version. Update it for the best experience",
         " applications with a new version. Update them for the best experience"},
        {"QZMainMessView_appsNeedUpdate_number_208", "%ld application can be updated", "%ld applications can be updated"},
        {"QZNewAppDetailViewController_app_times", " time", " times"},
    };
    for (const auto& c : counted) {
        SCOPED_TRACE(c.key);
        // Count 1 takes the singular form; counts 0 and 4 both take the plural form.
        EXPECT_EQ(QZLocalizedCountString(c.key, 1), c.one);
        EXPECT_EQ(QZLocalizedCountString(c.key, 0), c.several);
        EXPECT_EQ(QZLocalizedCountString(c.key, 4), c.several);
    }
    // Chinese has one form for every count.
    s.setUserLanguageSwitch("1");
    // In the zh-Hans table, count 1 gives the same single form that the test comment says serves
    // every count.
    EXPECT_EQ(QZLocalizedCountString("QZLoginViewController_password_error_footer", 1), "次");
    EXPECT_EQ(QZLocalizedCountString("QZNewAppDetailViewController_app_times", 1), "次");
}

TEST_F(LocalisedTextTest, FoldersEmbeddedModeAndMissingLanguages) {
    makeBundle();
    auto& s = store();
    s.setUserLanguageSwitch("3");
    // Choice "3" reads the main en folder of the test bundle.
    EXPECT_EQ(QZLocalizedString("who"), "main en");

    // With the framework flag on, answers come from the resources bundle's zh-Hans folder, both
    // under choice "3" and after changing to "2".
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::PortalIsFramework);
    EXPECT_EQ(QZLocalizedString("who"), "sdk zh-Hans");  // whatever the stored choice
    s.setUserLanguageSwitch("2");
    EXPECT_EQ(QZLocalizedString("who"), "sdk zh-Hans");
    QZLocalPersistenceUtil::setBool(false, QZSettingsKey::PortalIsFramework);
    // Turning the flag off goes back to the main folders, where the current choice "2" reads
    // zh-Hant.
    EXPECT_EQ(QZLocalizedString("who"), "main zh-Hant");

    s.setUserLanguageSwitch("7");  // no resource: the first language folder
    EXPECT_EQ(QZLocalizedString("who"), "main en");

    // Setting the resource directly overrides the one derived from the choice. A missing folder
    // gives an empty text, not the key, and languageFolder() reports no folder.
    s.setUserLanguageResource("de");  // a folder that does not exist: no text at all
    EXPECT_EQ(QZLocalizedString("who"), "");
    EXPECT_EQ(QZLanguageUtil::languageFolder(), std::nullopt);
    // A resource with a parent-directory step also gives an empty text, even though the detour
    // names the en folder, which does exist.
    s.setUserLanguageResource("../TestBundle/en");
    EXPECT_EQ(QZLocalizedString("who"), "");

    // A table edited while the program runs is read again.
    s.setUserLanguageSwitch("1");
    // The edited table is written in place with an atomic write after the bundle was built, and
    // the next lookup must return the new text.
    write(root() / "TestBundle/zh-Hans.lproj/languageSwitch.strings", "\"who\" = \"main zh-Hans, edited\";");
    EXPECT_EQ(QZLocalizedString("who"), "main zh-Hans, edited");
}

// Checks the real bundle: for each table, the four listed folders must hold the same set of keys,
// and no value may be empty.
TEST_F(LocalisedTextTest, EveryLanguageFolderHoldsTheSameKeys) {
    fs::path bundle = foundation::bundle::mainBundlePath();
    const fs::path folders[] = {bundle / "en.lproj", bundle / "zh-Hans.lproj", bundle / "zh-Hant.lproj",
                                bundle / "QZPortalRelevanceSDKResources.bundle/zh-Hans.lproj"};
    for (const char* table : {"languageSwitch", "InfoPlist"}) {
        std::optional<std::set<std::string>> reference;
        for (const auto& folder : folders) {
            SCOPED_TRACE(folder.string() + " " + table);
            auto text = foundation::files::readFile(folder / (std::string(table) + ".strings"));
            ASSERT_TRUE(text);
            std::string error;
            auto parsed = foundation::strings::parse(*text, &error);
            ASSERT_TRUE(parsed) << error;
            std::set<std::string> keys;
            for (const auto& [k, v] : *parsed) {
                keys.insert(k);
                EXPECT_FALSE(v.empty()) << k;
            }
            // The first folder (en) sets the reference set, so a key missing from any later
            // folder, or present only there, fails the comparison for that folder.
            if (!reference) reference = keys;
            EXPECT_EQ(keys, *reference);
        }
    }
}

TEST(StringsTableFormat, ParsesTheTextForm) {
    const std::string text =
        "\xEF\xBB\xBF/* header\n comment */\n"
        "\"plain\" = \"Plain text\";\n"
        "// line comment\n"
        "\"escapes\" = \"a \\\"quoted\\\" \\\\ tab\\tend\\nnext\";\n"
        "\"unicode\" = \"\\U4e2d\\u6587 \\UD83D\\UDE00\";\n"
        "bare_key = bare.value-1;\n"
        "\"keyOnly\";\n"
        "\"中文键\"=\"中文值\" ;\n"
        "\"plain\" = \"Replaced\";";
    std::string error;
    auto table = foundation::strings::parse(text, &error);
    ASSERT_TRUE(table) << error;
    // "plain" appears once, holding the later "Replaced": a repeated key overwrites the earlier
    // value. A key with no value maps to itself.
    const foundation::strings::Table expected = {
        {"plain", "Replaced"},
        {"escapes", "a \"quoted\" \\ tab\tend\nnext"},
        {"unicode", "中文 \xF0\x9F\x98\x80"},
        {"bare_key", "bare.value-1"},
        {"keyOnly", "keyOnly"},
        {"中文键", "中文值"},
    };
    EXPECT_EQ(*table, expected);
    // The error pointer can be left out, and empty text parses to an empty table rather than to a
    // failure.
    EXPECT_EQ(foundation::strings::parse(""), foundation::strings::Table{});
}

TEST(StringsTableFormat, RefusesBrokenText) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"\"a\" = \"b\"", "line 1"},                    // no semicolon
        {"\"a\" = \"b\";\n\"c\" = \"d", "line 2"},      // unterminated text
        {"\"a\" = \"b\";\n\n/* open", "line 3"},        // unterminated comment
        {"\"a\" = ;", "line 1"},                        // no value
        {"\"a\" = \"\\Uzz12\";", "line 1"},             // bad escape
        {"= \"b\";", "line 1"},                         // no key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(foundation::strings::parse(c.text, &error), std::nullopt);
        // Only the "line N" part of the message is checked, not the rest of its wording.
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

// An underscore becomes a hyphen, and anything after '.' (the encoding) or '@' (the modifier) is
// dropped. zh_TW and zh_HK gain the Hant script and zh_CN the Hans script. C, POSIX and an empty
// name give an empty tag.
TEST(SystemLanguages, PosixLocaleNamesBecomeLanguageTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"en_GB.UTF-8", "en-GB"}, {"zh_TW.UTF-8", "zh-Hant-TW"}, {"zh_CN.GB2312", "zh-Hans-CN"},
        {"zh_HK", "zh-Hant-HK"},  {"fr_FR@euro", "fr-FR"},       {"de", "de"},
        {"C", ""},                {"POSIX", ""},                 {"", ""},
    };
    for (const auto& [name, tag] : cases) EXPECT_EQ(foundation::locale::languageTagFromPosixLocale(name), tag) << name;
}

}  // namespace
