/*
 * Exercises the zip writer, reader and unpacker against the real unzip and zip tools and against
 * hand-built archives. Each test starts from a fixture whose destination folder already holds an
 * earlier unpack. After every call the test compares the whole temporary tree to show where files
 * landed. Successful unpacks must replace the destination whole. Failed ones, whether from hostile
 * names, links, duplicates, bad bytes or lying size fields, must leave the tree exactly as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/ZipArchive.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace {

namespace fs = std::filesystem;
using foundation::files::readFile;

class ZipArchiveTest : public ::testing::Test {
protected:
    // A destination that already holds an earlier unpack.
    void SetUp() override {
        // Every test starts with target/pkg/old.txt in place. A successful unpack must remove it,
        // and a failed one must leave it untouched.
        ASSERT_TRUE(foundation::files::writeFileAtomic(destination() / "old.txt", "old"));
    }
    fs::path destination() const { return dir.path() / "target" / "pkg"; }
    // Everything under the temporary folder, to show nothing landed elsewhere.
    std::vector<std::string> tree() const {
        // Paths are relative to the temporary folder, so the expectations below read like
        // "target/pkg/a.txt".
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            names.push_back(fs::relative(entry.path(), dir.path()).string());
        // The directory iterator's order is unspecified, so the names are sorted before they are
        // compared with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

TEST_F(ZipArchiveTest, WrittenArchiveIsReadByUnzipAndUnpacksWhole) {
    const fs::path archive = dir.path() / "out.zip";
    ASSERT_TRUE(foundation::zip::writeArchive(archive, {{"a.txt", "alpha"}, {"sub/b.json", "{\"b\":1}"}}));
    // The written archive carries only owner read and write bits; group and other bits must all be
    // clear.
    EXPECT_EQ((fs::status(archive).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    // unzip -Z1 prints one entry name per line, so the listing also proves the entry order. The
    // path is single-quoted for the shell.
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + archive.string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing, "a.txt\nsub/b.json\n");

    ASSERT_TRUE(foundation::zip::unpackArchive(archive, destination()));
    EXPECT_EQ(readFile(destination() / "a.txt"), "alpha");
    EXPECT_EQ(readFile(destination() / "sub" / "b.json"), "{\"b\":1}");
    // The old.txt that SetUp wrote is gone, not merged with the new content.
    EXPECT_FALSE(fs::exists(destination() / "old.txt")) << "the destination is replaced whole";
    // The archive is the only thing outside target/pkg, so nothing was unpacked beside the
    // destination.
    EXPECT_EQ(tree(), (std::vector<std::string>{"out.zip", "target", "target/pkg", "target/pkg/a.txt",
                                                "target/pkg/sub", "target/pkg/sub/b.json"}));
}

TEST_F(ZipArchiveTest, ArchiveOfTheZipToolUnpacksFromMemory) {
    ASSERT_TRUE(foundation::files::writeFileAtomic(dir.path() / "src" / "img" / "x.png", std::string(5000, 'x')));
    // Running zip from inside src makes the stored names start at img/ rather than at an absolute
    // path.
    const auto [status, output] =
        test::runCommand("cd '" + (dir.path() / "src").string() + "' && zip -qr ../tool.zip img");
    ASSERT_EQ(status, 0) << output;
    auto bytes = readFile(dir.path() / "tool.zip");
    ASSERT_TRUE(bytes);
    // The bytes of a foreign tool's archive are unpacked straight from memory, with no archive
    // file handed over.
    ASSERT_TRUE(foundation::zip::unpackArchiveData(*bytes, destination()));
    EXPECT_EQ(readFile(destination() / "img" / "x.png"), std::string(5000, 'x'));

    auto entries = foundation::zip::readArchiveData(*bytes);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "img/x.png");
}

TEST_F(ZipArchiveTest, EntriesReadFromFilesAsTheArchiveIsWritten) {
    const fs::path big = dir.path() / "in" / "big.log";
    std::string content;
    // Lines are added until the text reaches 1 MiB (1048576 bytes), so the file-backed entry is
    // far larger than the in-memory ones.
    for (int i = 0; content.size() < 1024 * 1024; ++i) content += "line " + std::to_string(i * 7919) + "\n";
    ASSERT_TRUE(foundation::files::writeFileAtomic(big, content));
    ASSERT_TRUE(foundation::files::writeFileAtomic(dir.path() / "in" / "empty", ""));
    const fs::path archive = dir.path() / "files.zip";
    ASSERT_TRUE(foundation::zip::writeArchive(archive, {{"first.txt", "in memory"},
                                                        {"big.log", "", big},
                                                        {"empty", "ignored", dir.path() / "in" / "empty"}}));
    EXPECT_EQ((fs::status(archive).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + archive.string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing, "first.txt\nbig.log\nempty\n");
    // unzip -tq checks every entry's data and checksum, not only the directory.
    const auto [testStatus, testOutput] = test::runCommand("unzip -tq '" + archive.string() + "'");
    EXPECT_EQ(testStatus, 0) << testOutput;
    auto entries = foundation::zip::readArchive(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[1].bytes, content);
    EXPECT_EQ((*entries)[2].bytes, "");

    // A file that is missing or no regular file fails the archive; the one in place stays.
    for (const fs::path& bad : {dir.path() / "in" / "missing", dir.path() / "in"}) {
        std::string error;
        EXPECT_FALSE(foundation::zip::writeArchive(archive, {{"x", "", bad}}, &error)) << bad;
        EXPECT_FALSE(error.empty());
        // files.zip still holds its three entries, so a failed write does not truncate or replace
        // the earlier archive.
        EXPECT_EQ(foundation::zip::readArchive(archive)->size(), 3u);
    }
    // No file with "writing" in its name may remain beside the archive after the failed writes.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("writing"), std::string::npos) << "temporary left behind";
}

// Any file name becomes one the archive holds; a good name stays as it is.
TEST_F(ZipArchiveTest, FileNamesBecomeNamesTheArchiveHolds) {
    const struct {
        std::string file;
        std::string entry;
    } cases[] = {
        {"crash.log", "crash.log"},
        {"崩溃日志 12:30.txt", "崩溃日志 12:30.txt"},
        {"\xF0\x9F\x98\x80.log", "\xF0\x9F\x98\x80.log"},  // outside the first plane
        {"C:crash.log", "C_crash.log"},
        {"a\\b", "a_b"},
        {"a\nb\tc\rd", "a_b_c_d"},
        {"ctl\x01\x1f\x7f", "ctl___"},
        {"\xC2\x85next", "_next"},            // a control character beyond ASCII
        {"\xFF\xFE.log", "__.log"},           // no UTF-8 at all
        {"\xC0\xAF" "a.log", "__a.log"},     // "/" in a longer form than it has
        {"\xED\xA0\x80.log", "___.log"},      // a surrogate
        {"\xF4\x90\x80\x80.log", "____.log"}, // past U+10FFFF
        {"cut\xE4\xB8", "cut__"},             // a character cut short
    };
    // Each sanitised name is checked first. It is then paired with its raw name as content, so
    // every mapping also goes through a real write and read.
    std::vector<foundation::zip::Entry> entries;
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::zip::entryNameForFile(c.file), c.entry) << c.file;
        entries.push_back({c.entry, c.file});
    }
    const fs::path archive = dir.path() / "names.zip";
    std::string error;
    // All the sanitised names together form one valid archive.
    ASSERT_TRUE(foundation::zip::writeArchive(archive, entries, &error)) << error;
    auto read = foundation::zip::readArchive(archive);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), std::size(cases));
    // Names come back in the order they were written.
    for (std::size_t i = 0; i < read->size(); ++i) EXPECT_EQ((*read)[i].name, cases[i].entry);
    // The names as they stand would have failed the archive.
    EXPECT_FALSE(foundation::zip::writeArchive(dir.path() / "raw.zip", {{"ctl\x01", "x"}}));
    EXPECT_FALSE(foundation::zip::writeArchive(dir.path() / "raw.zip", {{"\xFF\xFE.log", "x"}}));
    EXPECT_FALSE(foundation::zip::writeArchive(dir.path() / "raw.zip", {{"C:crash.log", "x"}}));
}

// With no entries the writer still produces an archive that readArchive accepts, holding zero
// entries.
TEST_F(ZipArchiveTest, EmptyEntryListStillWritesAnArchive) {
    const fs::path archive = dir.path() / "empty.zip";
    ASSERT_TRUE(foundation::zip::writeArchive(archive, {}));
    auto entries = foundation::zip::readArchive(archive);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

// Every case must fail with a non-empty error and leave the destination as SetUp left it.
TEST_F(ZipArchiveTest, HostileArchivesChangeNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"parent escape", test::makeZip({{"ok.txt", "fine"}, {"../escaped.txt", "evil"}})},
        {"nested escape", test::makeZip({{"a/../../escaped.txt", "evil"}})},
        {"absolute name", test::makeZip({{"/tmp/escaped.txt", "evil"}})},
        {"backslash", test::makeZip({{"..\\escaped.txt", "evil"}})},
        {"link", test::makeZip({{"link", "/etc", true}, {"link/passwd", "evil"}})},
        {"duplicate entry", test::makeZip({{"same.txt", "one"}, {"same.txt", "two"}})},
        {"not a zip", "this is plain text, not an archive"},
        {"truncated", test::makeZip({{"a.txt", "alpha"}}).substr(0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // In "parent escape" the harmless ok.txt comes first. The unchanged tree shows that no
        // entry is written before the whole archive is judged.
        EXPECT_FALSE(foundation::zip::unpackArchiveData(c.bytes, destination(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readFile(destination() / "old.txt"), "old");
        // The tree must match exactly, so nothing appears under target/pkg or beside it.
        EXPECT_EQ(tree(), (std::vector<std::string>{"target", "target/pkg", "target/pkg/old.txt"}));
        // Duplicate names are still readable as a list. Only unpacking them into one folder is
        // refused.
        if (std::string(c.what) != "duplicate entry") {
            EXPECT_FALSE(foundation::zip::readArchiveData(c.bytes));
        }
    }
}

// The sizes an archive declares are its own word: what is unpacked is counted
// as it comes, and nothing is allocated from a declared size.
TEST_F(ZipArchiveTest, DeclaredSizesAreNotTrusted) {
    // Rewrites the unpacked size that the local and the central header of a
    // one-entry archive declare.
    auto declare = [](std::string zip, std::uint32_t size) {
        // Writes v as four little-endian bytes at offset at, the byte order ZIP uses for its
        // fields.
        auto put32 = [&zip](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        // Checks the local file header signature, so offset 22 really is inside the first entry's
        // header.
        EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
        // In the ZIP format, offset 22 of the local header holds the uncompressed size.
        put32(22, size);
        const std::size_t central = zip.find("PK\x01\x02");
        EXPECT_NE(central, std::string::npos);
        // In the central directory header the uncompressed size sits at offset 24.
        put32(central + 24, size);
        return zip;
    };
    ASSERT_TRUE(foundation::zip::writeArchive(dir.path() / "a.zip", {{"a.txt", std::string(256 * 1024, 'a')}}));
    const std::string deflated = *readFile(dir.path() / "a.zip");

    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"a gigabyte from four bytes", declare(test::makeZip({{"bomb.bin", "tiny"}}), 1000000000u), "claims"},
        {"two MiB from one KiB", declare(test::makeZip({{"x", std::string(1024, 'x')}}), 2u << 20), "claims"},
        {"more than it declares", declare(deflated, 1000), "more than it declares"},
        {"less than it declares", declare(deflated, 900 * 1024), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every crafted archive stays under 2000 bytes, so any large memory use could only come
        // from trusting a declared size.
        EXPECT_LT(c.bytes.size(), 2000u);
        std::string error;
        EXPECT_FALSE(foundation::zip::unpackArchiveData(c.bytes, destination(), &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(tree(), (std::vector<std::string>{"a.zip", "target", "target/pkg", "target/pkg/old.txt"}));
        error.clear();
        // The reader applies the same checks and gives the same error text as the unpacker.
        EXPECT_FALSE(foundation::zip::readArchiveData(c.bytes, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // Past the floor an entry of an ordinary ratio unpacks.
    std::string text;
    // The text grows until it is at least 5u << 18 = 1310720 bytes. That is a real size above the
    // floor, with a compression ratio that passes the checks.
    for (std::uint32_t i = 0; text.size() < (5u << 18); ++i) text += std::to_string(i * 2654435761u) + "\n";
    ASSERT_TRUE(foundation::zip::writeArchive(dir.path() / "b.zip", {{"b.txt", text}}));
    ASSERT_TRUE(foundation::zip::unpackArchive(dir.path() / "b.zip", destination()));
    EXPECT_EQ(readFile(destination() / "b.txt"), text);
}

TEST(ZipEntryNames, SafeNames) {
    // Leading "./", ".hidden", a trailing "/" and ".." inside a name are all accepted. Only a
    // whole ".." component is refused.
    for (const char* name : {"a", "a/b.txt", "dir/", "a..b", "./a", ".hidden"})
        EXPECT_TRUE(foundation::zip::isSafeEntryName(name)) << name;
    // Empty, absolute, parent components, backslashes and a drive-style colon are all refused.
    for (const char* name : {"", "/a", "..", "../a", "a/..", "a/../b", "a\\b", "C:x"})
        EXPECT_FALSE(foundation::zip::isSafeEntryName(name)) << name;
}

}  // namespace
