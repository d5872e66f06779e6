#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using foundation::UserDefaults;
using foundation::Value;

unsigned fileMode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class UserDefaultsTest : public test::LumenhallTest {
protected:
    fs::path fileOf(const std::string& domain) { return foundation::sandbox::preferences() / (domain + ".plist"); }
};

TEST_F(UserDefaultsTest, SynchronisedValuesSurviveARestartOthersAreLost) {
    auto defaults = UserDefaults::standardUserDefaults();
    const Value stored[] = {
        Value("中文 text"), Value(42), Value(true), Value(2.5), Value(foundation::Date{1700000000}),
        Value(foundation::Data{0, 1, 2, 255}),
        Value::dict({{"u1", Value("YES")}, {"u2", Value::array({1, "two"})}}),
    };
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    for (std::size_t i = 0; i < std::size(stored); ++i)
        EXPECT_TRUE(defaults.setObject(stored[i], "k" + std::to_string(i)));
#pragma GCC diagnostic pop
    ASSERT_TRUE(defaults.synchronize());

    EXPECT_TRUE(defaults.setObject("lost", "unsynchronised"));
    defaults.removeObjectForKey("k0");  // the removal is not synchronised either
    UserDefaults::simulateRestartForTesting();

    // The same handle reads the domain again from disk.
    for (std::size_t i = 0; i < std::size(stored); ++i) {
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        EXPECT_EQ(defaults.objectForKey("k" + std::to_string(i)), stored[i]) << i;
#pragma GCC diagnostic pop
    }
    EXPECT_TRUE(defaults.objectForKey("unsynchronised").isNothing());

    // Resetting the shared instances drops the caches in the same way.
    EXPECT_TRUE(defaults.setObject("lost too", "k1"));
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("k1"), 42);
}

TEST_F(UserDefaultsTest, FileIsAnXmlPlistThatPlistutilReadsWithMode0600) {
    auto defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.domainName(), "com.tavrix.lumenhall");  // the bundle's identifier
    EXPECT_TRUE(defaults.setObject("已登录", "status"));
    defaults.setInteger(7, "count");
    ASSERT_TRUE(defaults.synchronize());

    fs::path file = fileOf("com.tavrix.lumenhall");
    auto bytes = files::readFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->rfind("<?xml", 0), 0u);
    EXPECT_EQ(fileMode(file), 0600u);

    fs::path converted = root() / "converted.xml";
    std::string cmd = "plistutil -i '" + file.string() + "' -f bin -o '" + (root() / "b.plist").string() +
                      "' && plistutil -i '" + (root() / "b.plist").string() + "' -f xml -o '" + converted.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto out = files::readFile(converted);
    ASSERT_TRUE(out);
    EXPECT_NE(out->find("<key>status</key>"), std::string::npos);
    EXPECT_NE(out->find("<string>已登录</string>"), std::string::npos);
    EXPECT_NE(out->find("<integer>7</integer>"), std::string::npos);
    // No temporary file is left beside it.
    EXPECT_EQ(files::listDirectory(file.parent_path()).size(), 1u);
}

TEST_F(UserDefaultsTest, DomainNames) {
    test::TempDir bundle("defaults-bundle");
    foundation::bundle::setMainBundlePath(bundle.path());  // no Info.plist: the default domain
    EXPECT_EQ(UserDefaults::standardUserDefaults().domainName(), "com.tavrix.lumenhall");
    ASSERT_TRUE(files::writeFileAtomic(bundle.path() / "Info.plist",
                                       *Value::dict({{"CFBundleIdentifier", "com.example.portal"}}).toXmlPlist()));
    foundation::bundle::setMainBundlePath(bundle.path());
    EXPECT_EQ(UserDefaults::standardUserDefaults().domainName(), "com.example.portal");

    // Suites are separate domains; the bundle identifier as a suite is the standard domain.
    auto group = UserDefaults::suite("group.com.example");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->setObject("g", "key"));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("key").isNothing());
    EXPECT_TRUE(UserDefaults::suite("com.example.portal")->setObject("s", "key"));
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("key"), "s");

    for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) {
        EXPECT_FALSE(UserDefaults::suite(bad)) << bad;
    }

    // An identifier that cannot be a file name falls back to the default domain.
    ASSERT_TRUE(files::writeFileAtomic(bundle.path() / "Info.plist",
                                       *Value::dict({{"CFBundleIdentifier", "../up"}}).toXmlPlist()));
    foundation::bundle::setMainBundlePath(bundle.path());
    EXPECT_EQ(UserDefaults::standardUserDefaults().domainName(), "com.tavrix.lumenhall");
}

TEST_F(UserDefaultsTest, TypedReadsAndRemovals) {
    auto d = UserDefaults::standardUserDefaults();
    const struct {
        Value stored;
        std::int64_t integer;
        bool flag;
        std::optional<std::string> text;
    } cases[] = {
        {Value(), 0, false, std::nullopt},
        {Value("12"), 12, true, "12"},
        {Value("YES"), 0, true, "YES"},
        {Value(true), 1, true, "1"},
        {Value(2.75), 2, true, "2.75"},
        {Value::array({1}), 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(d.setObject(c.stored, "k"));
        EXPECT_EQ(d.integerForKey("k"), c.integer) << c.stored.stringValue();
        EXPECT_EQ(d.boolForKey("k"), c.flag) << c.stored.stringValue();
        EXPECT_EQ(d.stringForKey("k"), c.text) << c.stored.stringValue();
    }
    d.setDouble(0.5, "real");
    EXPECT_DOUBLE_EQ(d.doubleForKey("real"), 0.5);
    EXPECT_TRUE(d.dictionaryForKey("real").isNothing());
    EXPECT_TRUE(d.setObject(Value::dict({{"a", 1}}), "dict"));
    EXPECT_EQ(d.dictionaryForKey("dict")["a"].intValue(), 1);
    EXPECT_TRUE(d.arrayForKey("dict").isNothing());

    // Nothing and null remove the key.
    for (const Value& removal : {Value(), Value::null()}) {
        d.setBool(true, "flag");
        EXPECT_TRUE(d.setObject(removal, "flag"));
        EXPECT_TRUE(d.objectForKey("flag").isNothing());
    }

    // A value a plist cannot hold is refused whole: the old value stays and the domain still saves.
    EXPECT_TRUE(d.setObject("kept", "k"));
    EXPECT_FALSE(d.setObject(Value::dict({{"bad", Value::null()}}), "k"));
    EXPECT_FALSE(d.setObject(Value::array({Value(1), Value()}), "k"));
    EXPECT_EQ(d.stringForKey("k"), "kept");
    ASSERT_TRUE(d.synchronize());
    UserDefaults::simulateRestartForTesting();
    EXPECT_EQ(d.stringForKey("k"), "kept");
    EXPECT_EQ(d.dictionaryRepresentation().size(), 3u);  // real, dict, k
}

TEST_F(UserDefaultsTest, RemovingADomainClearsMemoryAndDisk) {
    auto app = UserDefaults::standardUserDefaults();
    auto group = *UserDefaults::suite("group.other");
    EXPECT_TRUE(app.setObject("a", "one"));
    EXPECT_TRUE(app.setObject("b", "two"));
    EXPECT_TRUE(group.setObject("g", "one"));
    ASSERT_TRUE(app.synchronize());
    ASSERT_TRUE(group.synchronize());
    EXPECT_TRUE(app.setObject("pending", "three"));

    UserDefaults::removePersistentDomainForName(app.domainName());
    EXPECT_TRUE(app.dictionaryRepresentation().empty());
    EXPECT_FALSE(files::exists(fileOf(app.domainName())));
    EXPECT_TRUE(app.synchronize());  // nothing to write
    EXPECT_FALSE(files::exists(fileOf(app.domainName())));

    // Written back after the removal, as a device-data clear does.
    EXPECT_TRUE(app.setObject("restored", "one"));
    ASSERT_TRUE(app.synchronize());
    UserDefaults::simulateRestartForTesting();
    EXPECT_EQ(app.dictionaryRepresentation(), (Value::Dictionary{{"one", Value("restored")}}));
    EXPECT_EQ(group.stringForKey("one"), "g");

    // Removal of a domain never used in this process reaches its file too.
    UserDefaults::simulateRestartForTesting();
    UserDefaults::removePersistentDomainForName("group.other");
    EXPECT_FALSE(files::exists(fileOf("group.other")));
    UserDefaults::simulateRestartForTesting();
    EXPECT_TRUE(group.objectForKey("one").isNothing());
}

TEST_F(UserDefaultsTest, UnusableFileReadsAsEmptyAndStaysUntilNewContentIsWritten) {
    const std::string validXml = *Value::dict({{"key", "value"}}).toXmlPlist();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string("\x00\x01\xfe not a plist", 16)},
        {"truncated", validXml.substr(0, validXml.size() / 2)},
        {"array root", *Value::array({"a", "b"}).toXmlPlist()},
        {"text root", *Value("text").toXmlPlist()},
        {"empty", ""},
    };
    fs::path file = fileOf("com.tavrix.lumenhall");
    for (const auto& c : cases) {
        UserDefaults::simulateRestartForTesting();
        ASSERT_TRUE(files::writeFileAtomic(file, c.bytes)) << c.name;
        auto d = UserDefaults::standardUserDefaults();
        EXPECT_TRUE(d.dictionaryRepresentation().empty()) << c.name;
        EXPECT_TRUE(d.objectForKey("key").isNothing()) << c.name;

        // Nothing changed: the file is left as it is.
        EXPECT_TRUE(d.synchronize()) << c.name;
        EXPECT_EQ(files::readFile(file), c.bytes) << c.name;

        EXPECT_TRUE(d.setObject("fresh", "new"));
        ASSERT_TRUE(d.synchronize()) << c.name;
        auto reread = Value::fromPlist(*files::readFile(file));
        ASSERT_TRUE(reread) << c.name;
        EXPECT_EQ(*reread, Value::dict({{"new", "fresh"}})) << c.name;
    }
}

// A domain as the system's own store writes it (a binary property list):
// storing what it holds, or removing what it lacks, leaves the file as it is;
// any real change writes it once, as XML that reads back whole. An integer
// where a real is stored is a change: the file would hold other bytes.
TEST_F(UserDefaultsTest, StoringWhatTheDomainHoldsWritesNothing) {
    const Value nested = Value::dict({{"list", Value::array({1, "two", 2.5})}, {"data", foundation::Data{0, 255}}});
    const Value::Dictionary stored = {{"text", Value("t")}, {"real", Value(1.0)}, {"nested", nested},
                                      {"when", Value(foundation::Date{1700000000})}};
    const fs::path file = fileOf("com.tavrix.lumenhall");
    const struct {
        const char* name;
        std::function<void(UserDefaults&)> change;
        bool written;
        Value::Dictionary after;
    } cases[] = {
        {"equal text", [](UserDefaults& d) { EXPECT_TRUE(d.setObject("t", "text")); }, false, stored},
        {"changed text", [](UserDefaults& d) { EXPECT_TRUE(d.setObject("u", "text")); }, true,
         [&] { auto a = stored; a["text"] = Value("u"); return a; }()},
        {"equal nested dictionary", [&](UserDefaults& d) { EXPECT_TRUE(d.setObject(nested, "nested")); }, false, stored},
        {"equal date", [](UserDefaults& d) { EXPECT_TRUE(d.setObject(foundation::Date{1700000000}, "when")); }, false, stored},
        {"integer for a real", [](UserDefaults& d) { d.setInteger(1, "real"); }, true,
         [&] { auto a = stored; a["real"] = Value(1); return a; }()},
        {"removed key", [](UserDefaults& d) { d.removeObjectForKey("text"); }, true,
         [&] { auto a = stored; a.erase("text"); return a; }()},
        {"removed absent key", [](UserDefaults& d) { d.removeObjectForKey("absent"); }, false, stored},
    };
    for (const auto& c : cases) {
        UserDefaults::simulateRestartForTesting();
        ASSERT_TRUE(files::writeFileAtomic(file, *Value(stored).toBinaryPlist())) << c.name;
        const auto before = files::regularFileIdentity(file);
        const auto bytes = files::readFile(file);
        auto d = UserDefaults::standardUserDefaults();
        c.change(d);
        ASSERT_TRUE(d.synchronize()) << c.name;
        EXPECT_EQ(files::regularFileIdentity(file) != before, c.written) << c.name;
        if (!c.written) {
            EXPECT_EQ(files::readFile(file), bytes) << c.name;
        }
        UserDefaults::simulateRestartForTesting();
        EXPECT_TRUE(Value(d.dictionaryRepresentation()).isIdenticalTo(Value(c.after)))
            << c.name << ": " << foundation::describe(Value(d.dictionaryRepresentation()));
    }
}

TEST_F(UserDefaultsTest, ConcurrentWritersAndReaders) {
    constexpr int kThreads = 8;
    constexpr int kKeys = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread takes its own handles, as code on a global queue would.
            for (int k = 0; k < kKeys; ++k) {
                auto d = UserDefaults::standardUserDefaults();
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
                d.setInteger(t * 1000 + k, "t" + std::to_string(t) + "-" + std::to_string(k));
#pragma GCC diagnostic pop
                if (k % 10 == 9) {
                    EXPECT_TRUE(d.synchronize());
                }
                if (k % 7 == 0) (void)d.dictionaryRepresentation();
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    UserDefaults::simulateRestartForTesting();

    auto all = UserDefaults::standardUserDefaults().dictionaryRepresentation();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kKeys));
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
            EXPECT_EQ(all["t" + std::to_string(t) + "-" + std::to_string(k)].intValue(), t * 1000 + k);
#pragma GCC diagnostic pop
        }
    }
}

}  // namespace
