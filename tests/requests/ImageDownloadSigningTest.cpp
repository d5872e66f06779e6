// Image downloads signed for the file server, against the loopback HTTPS
// server; signatures recomputed with the openssl tool.

#include <atomic>
#include <fstream>
#include <latch>
#include <set>
#include <thread>

#include "platform/net/ImageDownloader.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "utility/network/QZImageDownloadSigning.h"

namespace {

// Path the scripted server answers. Each download in these tests goes here, with its file id in
// the query.
constexpr const char* kFilePath = "/rynserver/file";

class ImageDownloadSigningTest : public requests_test::RequestFixture {
protected:
    // Every test starts with user u7 and company corp01 stored, the signing installed, and a
    // scripted file reply.
    void SetUp() override {
        RequestFixture::SetUp();
        store().setClientUserId("u7");
        store().setLoginCompanyCode("corp01");
        QZImageDownloadSigning::install();
        server_->on("GET", kFilePath, [](const test::RecordedRequest& request) {
            test::ScriptedReply reply;
            reply.contentType = "image/png";
            // The body echoes fId, so a reply can be matched to its request. For example, fId=103
            // gives "PNG-103", and no fId gives "PNG-none".
            reply.body = "PNG-" + request.queryValue("fId").value_or("none");
            return reply;
        });
    }
    void TearDown() override {
        // Resets the downloader's request hook to nullptr, so no hook carries over to the next
        // test.
        net::ImageDownloader::setRequestHook(nullptr);
        RequestFixture::TearDown();
    }

    // The query must be empty or start with '?', since it is appended directly after the path.
    std::string url(const std::string& query) const { return server_->baseUrl() + kFilePath + query; }

    // Base64 HMAC-SHA1 by the openssl tool.
    std::string expected(const std::string& key, const std::string& text) {
        // The signed text contains newlines, so it goes through a file written in binary mode,
        // reaching openssl byte for byte. Trunc drops the previous case's text.
        std::ofstream(dir_.path() / "signed.txt", std::ios::binary | std::ios::trunc) << text;
        // The key is single-quoted for the shell. The raw digest is piped to base64 to get the
        // form expected in the header.
        auto [status, out] = test::runCommand("openssl dgst -sha1 -hmac '" + key + "' -binary '" +
                                              (dir_.path() / "signed.txt").string() + "' | base64");
        EXPECT_EQ(status, 0);
        // Keeps the first line only, dropping the newline base64 ends its output with.
        return out.substr(0, out.find('\n'));
    }

    // Downloads one image and waits for it.
    net::ImageResult download(const std::string& address, unsigned options = net::ImageOptionNone, bool load = false) {
        net::ImageResult result;
        bool done = false;
        auto completion = [&](net::ImageResult r) {
            result = std::move(r);
            done = true;
        };
        if (load)
            net::ImageDownloader::shared().loadImage(address, options, completion);
        else
            net::ImageDownloader::shared().downloadImage(address, options, completion);
        EXPECT_TRUE(runUntil([&] { return done; }));
        return result;
    }

    // Holds signed.txt for expected().
    test::TempDir dir_;
};

// Eight downloads are started from eight threads at once. Each request must still carry the
// signature over its own fId, not over another thread's.
TEST_F(ImageDownloadSigningTest, ConcurrentDownloadsEachCarryTheirOwnSignature) {
    constexpr int kDownloads = 8;
    std::latch start(kDownloads);
    std::atomic<int> finished{0};
    std::vector<std::string> bodies(kDownloads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kDownloads; ++i) {
        threads.emplace_back([&, i] {
            // Every thread waits here until all eight have arrived, so the downloadImage calls
            // overlap as much as possible.
            start.arrive_and_wait();
            net::ImageDownloader::shared().downloadImage(
                url("?userId=u7&companyCode=corp01&fId=" + std::to_string(100 + i)), net::ImageOptionNone,
                [&, i](net::ImageResult result) {
                    bodies[i] = result.data;
                    // Finished is atomic because completions increment it while runUntil reads it.
                    ++finished;
                });
        });
    }
    // Joining only means every download was started. Completion is awaited by runUntil below.
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(runUntil([&] { return finished == kDownloads; }));

    auto seen = server_->requests(kFilePath);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kDownloads));
    std::set<std::string> signatures;
    for (const auto& request : seen) {
        const std::string fid = request.queryValue("fId").value_or("");
        SCOPED_TRACE(fid);
        // The signature is keyed by the company code over user id, company code and fId joined by
        // newlines. For example, fId 103 signs "u7\ncorp01\n103" with key "corp01".
        EXPECT_EQ(request.header("Authorization"), expected("corp01", "u7\ncorp01\n" + fid));
        signatures.insert(request.header("Authorization").value_or(""));
    }
    // Eight distinct values show that no request went out with another request's header.
    EXPECT_EQ(signatures.size(), static_cast<std::size_t>(kDownloads));
    for (int i = 0; i < kDownloads; ++i) EXPECT_EQ(bodies[i], "PNG-" + std::to_string(100 + i));
    // The shared header holds the signature of the last download that was built.
    EXPECT_TRUE(signatures.count(net::ImageDownloader::shared().valueForHTTPHeaderField("Authorization").value_or("")));
}

// Each case sets the stored company, downloads once, and checks the Authorization header of that
// single request.
TEST_F(ImageDownloadSigningTest, WhatIsSigned) {
    const struct {
        const char* name;
        std::string query;
        const char* company;  // nullptr: none stored
        const char* signedText;
    } cases[] = {
        {"file id", "?fId=9&x=1", "corp01", "u7\ncorp01\n9"},
        {"no query", "", "corp01", "u7\ncorp01\n(null)"},
        {"no fId", "?a=1", "corp01", "u7\ncorp01\n(null)"},
        {"piece with two equals signs", "?fId=9=9", "corp01", "u7\ncorp01\n(null)"},
        {"another company", "?fId=9", "corp02", "u7\ncorp02\n9"},
        {"no company code", "?fId=9", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null company clears the stored code. The request must then have no Authorization
        // header at all.
        if (c.company)
            store().setLoginCompanyCode(c.company);
        else
            store().setLoginCompanyCode(std::nullopt);
        // Counting first means seen.back() below is this case's request, not one left by an
        // earlier case.
        const std::size_t before = server_->requests(kFilePath).size();
        EXPECT_TRUE(download(url(c.query)).ok());
        auto seen = server_->requests(kFilePath);
        ASSERT_EQ(seen.size(), before + 1);
        if (c.signedText)
            EXPECT_EQ(seen.back().header("Authorization"), expected(c.company, c.signedText));
        else
            EXPECT_FALSE(seen.back().header("Authorization"));
    }
}

TEST_F(ImageDownloadSigningTest, CachedImagesAreNotFetchedAgain) {
    const std::string address = url("?fId=5");
    // Passing true uses loadImage, the only path through which a result can come from cache.
    auto first = download(address, net::ImageOptionNone, true);
    EXPECT_EQ(first.data, "PNG-5");
    EXPECT_FALSE(first.fromCache);
    auto second = download(address, net::ImageOptionNone, true);
    EXPECT_EQ(second.data, "PNG-5");
    EXPECT_TRUE(second.fromCache);
    // The second load was answered from cache, so the server saw a single request.
    EXPECT_EQ(server_->requests(kFilePath).size(), 1u);
    // ImageOptionRefreshCached bypasses the cached copy and fetches again, making the count two.
    EXPECT_FALSE(download(address, net::ImageOptionRefreshCached, true).fromCache);
    EXPECT_EQ(server_->requests(kFilePath).size(), 2u);

    test::ScriptedReply gone;
    gone.status = 404;
    gone.body = "gone";
    gone.contentType = "text/plain";
    // Replaces the scripted reply. A new fId=6 is not cached, so the 404 reaches the result with
    // its status.
    server_->on("GET", kFilePath, gone);
    auto missing = download(url("?fId=6"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.response.status, 404);
}

}  // namespace
