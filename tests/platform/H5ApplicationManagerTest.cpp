// The H5 package host: install, list, information, uninstall and the
// refusal of packages that are no zip or would write outside their folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/system/H5ApplicationManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using sys::H5ApplicationManager;

// Builds manifest.json text by plain concatenation with no JSON escaping, so ids and versions must
// not hold quotes. versionCode is always "7", which the first test reads back. For example,
// manifest("com.x.a", "1.0") gives
// {"id":"com.x.a","versionCode":"7","versionName":"1.0","index":"index.html"}.
std::string manifest(const std::string& id, const std::string& versionName, const std::string& index = "index.html") {
    return R"({"id":")" + id + R"(","versionCode":"7","versionName":")" + versionName + R"(","index":")" + index +
           R"("})";
}

// Every file and folder under `folder`, as relative paths.
std::set<std::string> tree(const fs::path& folder) {
    std::set<std::string> names;
    // The error_code overloads keep a missing or unreadable folder from throwing: the result is
    // then an empty set, and the walk stops at the first error.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(fs::relative(it->path(), folder).string());
    return names;
}

// Each test calls the shared manager and checks it against root() from the base fixture. Package
// archives are kept in their own temporary folder, so refused installs can also be checked for
// leaving that folder untouched.
class H5ApplicationManagerTest : public test::LumenhallTest {
protected:
    // Writes a package archive into the downloads folder outside the sandbox.
    fs::path package(const std::string& fileName, const std::vector<foundation::zip::Entry>& entries) {
        fs::path path = downloads_.path() / fileName;
        std::string error;
        // EXPECT rather than ASSERT, so a failed write still returns the path; the install of that
        // path then fails on its own.
        EXPECT_TRUE(foundation::zip::writeArchive(path, entries, &error)) << error;
        return path;
    }
    // A package whose entry name is rewritten after writing, so that it can
    // hold a name the writer refuses (same length as `placeholder`).
    fs::path hostilePackage(const std::string& fileName, const std::string& placeholder, const std::string& name) {
        // The placeholder entry is written under a name the writer accepts and renamed below. A
        // zip stores each name in both its local header and its central directory, so every
        // occurrence is replaced. Equal length keeps every stored name length and offset valid:
        // "zz/escaped.txt" and "../escaped.txt" are both 14 bytes, "zescaped.txt" and
        // "/escaped.txt" both 12.
        fs::path path = package(fileName, {{"manifest.json", manifest("com.x.evil", "1.0")},
                                           {"index.html", "<html/>"},
                                           {placeholder, "payload"}});
        std::string bytes = *foundation::files::readFile(path);
        for (std::size_t at = bytes.find(placeholder); at != std::string::npos; at = bytes.find(placeholder, at))
            bytes.replace(at, placeholder.size(), name);
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, bytes));
        // Shows that the archive reader itself refuses the renamed entry before any manager logic
        // runs.
        EXPECT_FALSE(foundation::zip::readArchive(path)) << "the rewritten entry name is refused";
        return path;
    }

    // Every test goes through this one process-wide instance rather than a fresh manager.
    H5ApplicationManager& manager() { return H5ApplicationManager::defaultManager(); }

    // Holds the package files. They are outside the folders the manager installs into.
    test::TempDir downloads_{"lumenhall-h5"};
};

TEST_F(H5ApplicationManagerTest, InstalledApplicationIsListedAndReportedWithItsVersion) {
    fs::path file = package("app.zip", {{"manifest.json", manifest("com.x.mail", "1.2.0")},
                                         {"index.html", "<html>mail</html>"},
                                         {"js/app.js", "run()"}});
    // Installs from the package path with language "cn". The answer holds the manifest fields
    // under "application".
    Value answer = manager().unzipFileAtPath(file.string(), "cn");
    ASSERT_TRUE(answer.isDictionary());
    EXPECT_EQ(answer["application"]["id"].stringValue(), "com.x.mail");
    EXPECT_EQ(answer["application"]["versionCode"].stringValue(), "7");

    Value info = manager().applicationInformationWithBundleID("com.x.mail", "cn");
    EXPECT_EQ(info["application"]["versionName"].stringValue(), "1.2.0");
    const std::string index = info["application"]["index"].stringValue();
    ASSERT_EQ(index.rfind("file://", 0), 0u);
    EXPECT_EQ(foundation::files::readFile(index.substr(7)), "<html>mail</html>");

    Value::Array list = manager().applicationListWithLocalLanguage("cn");
    ASSERT_EQ(list.size(), 1u);
    // A list entry has the same shape as the per-id information, so the whole dictionary must
    // compare equal.
    EXPECT_EQ(list[0], info);
    EXPECT_TRUE(fs::exists(file)) << "the package file is the caller's to remove";
}

TEST_F(H5ApplicationManagerTest, NewVersionReplacesTheOldWhole) {
    ASSERT_FALSE(manager()
                     .unzipFileAtPath(package("v1.zip", {{"manifest.json", manifest("com.x.mail", "1.0")},
                                                         {"index.html", "v1"},
                                                         {"old.js", "old"}})
                                          .string(),
                                      "cn")
                     .isNothing());
    // The second version has no old.js. The tree check below shows the folder was replaced rather
    // than merged.
    ASSERT_FALSE(manager()
                     .unzipFileAtPath(
                         package("v2.zip", {{"manifest.json", manifest("com.x.mail", "2.0")}, {"index.html", "v2"}})
                             .string(),
                         "cn")
                     .isNothing());
    fs::path folder = H5ApplicationManager::applicationsDirectory() / "com.x.mail";
    // Paths are relative to the application's folder. Only the files of version 2.0 may remain.
    EXPECT_EQ(tree(folder), (std::set<std::string>{"index.html", "manifest.json"}));
    EXPECT_EQ(manager().applicationInformationWithBundleID("com.x.mail", "cn")["application"]["versionName"].stringValue(),
              "2.0");
    EXPECT_EQ(manager().applicationListWithLocalLanguage("cn").size(), 1u);
}

TEST_F(H5ApplicationManagerTest, UninstallRemovesOnlyAnInstalledApplication) {
    ASSERT_FALSE(manager()
                     .unzipFileAtPath(
                         package("a.zip", {{"manifest.json", manifest("com.x.a", "1.0")}, {"index.html", "a"}}).string(),
                         "cn")
                     .isNothing());
    Value::Array before = manager().applicationListWithLocalLanguage("cn");

    // An unknown id, "..", or an empty id must all fail and change nothing, so an id can never
    // name the applications folder itself or its parent.
    EXPECT_FALSE(manager().unstallApplicationWithBundleID("com.x.other"));
    EXPECT_FALSE(manager().unstallApplicationWithBundleID(".."));
    EXPECT_FALSE(manager().unstallApplicationWithBundleID(""));
    EXPECT_EQ(manager().applicationListWithLocalLanguage("cn"), before);

    EXPECT_TRUE(manager().unstallApplicationWithBundleID("com.x.a"));
    EXPECT_TRUE(manager().applicationListWithLocalLanguage("cn").empty());
    EXPECT_TRUE(manager().applicationInformationWithBundleID("com.x.a", "cn").isNothing());
}

TEST_F(H5ApplicationManagerTest, RemoveAllCacheDropsApplicationsAndCaches) {
    ASSERT_FALSE(manager()
                     .unzipFileAtPath(
                         package("a.zip", {{"manifest.json", manifest("com.x.a", "1.0")}, {"index.html", "a"}}).string(),
                         "cn")
                     .isNothing());
    ASSERT_TRUE(foundation::files::writeFileAtomic(H5ApplicationManager::cacheDirectory() / "page.cache", "x"));
    // A file in the sandbox caches outside the H5 cache folder, which removeAllCache must leave in
    // place.
    fs::path keep = foundation::sandbox::caches() / "other.dat";
    ASSERT_TRUE(foundation::files::writeFileAtomic(keep, "kept"));

    manager().removeAllCache();

    EXPECT_TRUE(manager().applicationListWithLocalLanguage("cn").empty());
    EXPECT_FALSE(fs::exists(H5ApplicationManager::cacheDirectory()));
    EXPECT_TRUE(fs::exists(keep));
}

TEST_F(H5ApplicationManagerTest, RefusedPackagesWriteNothingAndKeepTheInstalledVersion) {
    // Installs version 1.0 under the same id the hostile packages use. A refused package with
    // version 9.0 that slipped through would then show as a changed versionName at the end.
    ASSERT_FALSE(manager()
                     .unzipFileAtPath(package("good.zip", {{"manifest.json", manifest("com.x.evil", "1.0")},
                                                           {"index.html", "good"}})
                                          .string(),
                                      "cn")
                     .isNothing());
    test::TempDir logs("lumenhall-h5-log");
    // Captures log output for the rest of the test, so the refusal messages can be counted.
    test::LogCapture log(logs.path());

    fs::path notZip = downloads_.path() / "text.zip";
    ASSERT_TRUE(foundation::files::writeFileAtomic(notZip, "this is no zip archive"));
    // One entry per way a package must be refused. "missing file" names a path that is never
    // created, and "index missing" names start.html, which the archive lacks.
    struct Case {
        const char* what;
        fs::path file;
    } cases[] = {
        {"not a zip", notZip},
        {"missing file", downloads_.path() / "missing.zip"},
        {"entry with ..", hostilePackage("dots.zip", "zz/escaped.txt", "../escaped.txt")},
        {"absolute entry", hostilePackage("abs.zip", "zescaped.txt", "/escaped.txt")},
        {"no manifest", package("nomanifest.zip", {{"index.html", "x"}})},
        {"id with ..", package("id.zip", {{"manifest.json", manifest("..", "9.0")}, {"index.html", "x"}})},
        {"id with /", package("slash.zip", {{"manifest.json", manifest("a/b", "9.0")}, {"index.html", "x"}})},
        {"index missing", package("noindex.zip", {{"manifest.json", manifest("com.x.evil", "9.0", "start.html")}})},
        {"manifest no JSON", package("badjson.zip", {{"manifest.json", "{"}, {"index.html", "x"}})},
    };
    // Snapshots of the whole sandbox and of the package folder. Each refusal must leave both
    // exactly as they were, including the package file itself.
    const std::set<std::string> before = tree(root());
    const std::set<std::string> downloadsBefore = tree(downloads_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(manager().unzipFileAtPath(c.file.string(), "cn").isNothing());
        EXPECT_EQ(tree(root()), before);
        EXPECT_EQ(tree(downloads_.path()), downloadsBefore);
        // The absolute-entry case would write here if it escaped.
        EXPECT_FALSE(fs::exists(fs::path("/escaped.txt")));
    }
    EXPECT_EQ(manager().applicationInformationWithBundleID("com.x.evil", "cn")["application"]["versionName"].stringValue(),
              "1.0");
    // Counts occurrences of the refusal message, moving one byte past each hit. Each of the nine
    // cases must log it exactly once.
    const std::string text = log.text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("H5 package not installed"); at != std::string::npos;
         at = text.find("H5 package not installed", at + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(cases));
}

}  // namespace
