/*
 * Runs the HTTP client against a real server on the loopback and checks both sides of each
 * exchange: what the server received and how the client reports the outcome. A test registers its
 * handlers on a local server, sends a request from the test thread and then compares the result.
 * The results keep three questions apart: whether the transfer completed, whether its status
 * counts as success, and which kind of failure ended it. Handlers run on the server's threads, so
 * state they share with a test must outlive the server, and a handler that blocks must be released
 * before the server is destroyed.
 */
#include "platform/net/http_client.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/temp_folder.h"

namespace {

// An HTTP server on 127.0.0.1 and a free port, run on its own thread for one test.
class LocalServer {
public:
    // The port is bound before the thread starts, so the port number is already known when a test
    // builds its first address. listen_after_bind() blocks for as long as the server runs, which
    // is why it needs a thread of its own.
    LocalServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server that is already running
        while (!server_.is_running()) std::this_thread::yield();
    }
    // stop() makes the blocked listen call return, and only then can the join finish. A handler
    // that is still waiting holds the join up, so tests with blocking handlers let them go first.
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    // Handlers are added while the server is already listening; that works here because a test
    // sends its first request only after registering them.
    httplib::Server& server() { return server_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Encoding goes byte by byte: the two UTF-8 bytes C3 A9 become two escapes, %C3%A9. A space
// becomes %20 rather than a plus sign, and a literal plus becomes %2B, so the two can't be
// confused when decoded.
TEST(UrlEncode, KeepsUnreservedAndEncodesTheRest) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"1+1 %", "1%2B1%20%25"},
        {"8e1f0c52-3b7a", "8e1f0c52-3b7a"},
        {"\xC3\xA9", "%C3%A9"},
        {"/?#", "%2F%3F%23"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::gf_urlEncode(c.text), c.encoded) << "text: " << c.text;
    }
}

// Fields keep the order they are given in. In the value ab&c=d+e the &, = and + become %26, %3D
// and %2B, so they can't be taken for the separators between fields.
TEST(FormBody, JoinsFieldsAndEncodesOnlyValues) {
    EXPECT_EQ(platform::gf_formBody({}), "");
    EXPECT_EQ(platform::gf_formBody({{"license", "ab&c=d+e"}, {"software", "Vurn_9.0.1"}}),
              "license=ab%26c%3Dd%2Be&software=Vurn_9.0.1");
}

TEST(HttpClient, PostsAFormAndReturnsStatusAndBody) {
    LocalServer local;
    // The handler fills these on a server thread before its answer goes out, so they are complete
    // once postForm() has returned.
    std::string seenBody, seenType, seenEncoding, seenValue;
    local.server().Post("/v4/auth", [&](const httplib::Request& req, httplib::Response& res) {
        seenBody = req.body;
        seenType = req.get_header_value("Content-Type");
        seenEncoding = req.get_header_value("Accept-Encoding");
        seenValue = req.get_param_value("license");
        res.set_content(R"({"status":200})", "application/json");
    });

    platform::HttpClient client;
    const auto result = client.postForm(local.url("/v4/auth"), {{"license", "k&y=1 2"}, {"x", "y"}});

    EXPECT_TRUE(result.transferred);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, R"({"status":200})");
    EXPECT_EQ(seenBody, "license=k%26y%3D1%202&x=y");
    EXPECT_EQ(seenValue, "k&y=1 2");  // the server decodes exactly what was meant
    EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seenEncoding, "deflate,gzip");
}

// A 500 is still a complete exchange: the status and body are kept and the error text stays empty,
// because that text is for transfers that failed.
TEST(HttpClient, ErrorStatusIsTransferredButNotOk) {
    LocalServer local;
    local.server().Post("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("broken", "text/plain");
    });
    const auto result = platform::HttpClient{}.postBody(local.url("/fail"), "a=b");
    EXPECT_TRUE(result.transferred);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, 500);
    EXPECT_EQ(result.body, "broken");
    EXPECT_TRUE(result.error.empty());
}

TEST(HttpClient, CompressedAnswerArrivesDecoded) {
    LocalServer local;
    std::string big;
    // Each piece is 25 bytes, so the body comes to 50,000 bytes of very repetitive text.
    for (int i = 0; i < 2000; ++i) big += R"({"a":"0123456789abcdef"},)";
    local.server().Post("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/json");  // the server compresses for clients that accept it
    });
    const auto result = platform::HttpClient{}.postBody(local.url("/big"), "");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.body, big);
}

TEST(HttpClient, RefusedConnectionGivesErrorText) {
    // Kept outside the block because the address must survive the server, whose destructor closes
    // the port at the end of the block.
    std::string url;
    {
        LocalServer local;  // a port that was free a moment ago and is closed now
        url = local.url("/v4/auth");
    }
    const auto result = platform::HttpClient{}.postBody(url, "a=b");
    EXPECT_FALSE(result.transferred);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.failure, platform::TransferFailure::NoConnection);
}

// The server sends the head of its answer and closes the connection before the promised body:
// the answer broke off (libcurl: "Transferred a partial file").
TEST(HttpClient, AnAnswerThatBreaksOffIsToldApartFromNoConnection) {
    LocalServer local;
    local.server().Post("/v4/traffic", [](const httplib::Request&, httplib::Response& res) {
        // The answer promises 100 bytes, but the provider gives up on its first call, so none of
        // them is sent.
        res.set_content_provider(100, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    const auto result = platform::HttpClient{}.postBody(local.url("/v4/traffic"), "a=b");
    EXPECT_FALSE(result.transferred);
    EXPECT_EQ(result.failure, platform::TransferFailure::BrokenOff) << result.error;
    EXPECT_FALSE(result.error.empty());
}

TEST(HttpClient, HungServerEndsAtTheTotalTimeout) {
    // Declared before the server, so they outlive the handler that waits on them.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    LocalServer local;
    local.server().Post("/hang", [&](const httplib::Request&, httplib::Response& res) {
        // The handler never answers by itself, so only a time limit can end the client's call.
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        res.set_content("late", "text/plain");
    });

    platform::HttpClient client({std::chrono::milliseconds(1000), std::chrono::milliseconds(200)});
    const auto result = client.postBody(local.url("/hang"), "");
    {
        // This comes before the checks and must be reached on every path: leaving the test with
        // the handler still waiting would hang the server's destructor. Setting the flag under the
        // mutex keeps the wake-up from being lost between the handler's test of it and its wait.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();

    EXPECT_FALSE(result.transferred);
    // Leaving out the first letter matches both "Timeout" and "timeout".
    EXPECT_NE(result.error.find("imeout"), std::string::npos) << result.error;
    EXPECT_EQ(result.failure, platform::TransferFailure::TimedOut);
}

TEST(HttpClient, CancelFlagAbortsTheRequest) {
    std::atomic<int> calls{0};  // outlives the server: a cancelled request's handler may still run
    LocalServer local;
    local.server().Post("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.set_content("{}", "application/json");
    });
    std::atomic<bool> cancel{true};
    platform::HttpClient client;
    client.setCancelFlag(&cancel);
    const auto cancelled = client.postBody(local.url("/x"), "");
    EXPECT_FALSE(cancelled.transferred);
    EXPECT_FALSE(cancelled.error.empty());
    EXPECT_EQ(cancelled.failure, platform::TransferFailure::Cancelled);

    // The flag is changed without being set on the client again, so this holds only if the client
    // reads it through the pointer for each request. It also shows that a cancelled request leaves
    // the client usable.
    cancel = false;
    EXPECT_TRUE(client.postBody(local.url("/x"), "").ok());
}

TEST(HttpClient, DownloadsIntoAFileAndRemovesAFailedOne) {
    LocalServer local;
    local.server().Get("/file.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("line 1\nline 2\n", "text/plain");
    });
    testsupport::TempFolder folder;
    platform::HttpClient client;

    const auto good = client.getToFile(local.url("/file.txt"), folder / "file.txt");
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(testsupport::readFile(folder / "file.txt"), "line 1\nline 2\n");

    // No handler is registered for this path, so the server answers 404. The transfer itself
    // completes, yet the error page must not end up under the requested name.
    const auto missing = client.getToFile(local.url("/missing.txt"), folder / "missing.txt");
    EXPECT_TRUE(missing.transferred);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
}

}  // namespace

namespace {

TEST(HttpClient, DownloadReplacesTheFileOnlyWhenWholeWith200) {
    LocalServer local;
    local.server().Get("/new.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("new content", "text/plain");
    });
    // 201 is a success code in HTTP, but a download accepts only 200, so this answer must leave
    // the old file alone too.
    local.server().Get("/created", [](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_content("created", "text/plain");
    });
    local.server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Of the 1000 bytes promised, the first call sends 11 and the second, at offset 11, gives
        // up. The client has therefore received part of a body when the connection breaks.
        res.set_content_provider(1000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) sink.write("only a part", 11);
            return offset == 0;
        });
    });
    local.server().Get("/error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html>error</html>", "text/html");
    });
    testsupport::TempFolder folder;
    const auto file = folder / "data.txt";
    platform::HttpClient client;
    for (const char* path : {"/cut", "/error", "/created", "/missing"}) {
        // Written anew for each path, so one round can't hide damage done by the one before.
        testsupport::writeFile(file, "old content");
        const auto result = client.getToFile(local.url(path), file);
        EXPECT_FALSE(result.ok()) << path;
        EXPECT_EQ(testsupport::readFile(file), "old content") << path;
        // Exactly one entry means only data.txt is there; a partial download left under another
        // name would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no leftovers: " << path;
    }
    EXPECT_TRUE(client.getToFile(local.url("/new.txt"), file).ok());
    EXPECT_EQ(testsupport::readFile(file), "new content");

    // The server would answer this with 200; what fails is the local side, as the parent folder
    // doesn't exist. notKept tells that apart from a failure of the network.
    const auto unwritable = client.getToFile(local.url("/new.txt"), folder / "no-such-folder" / "x.txt");
    EXPECT_FALSE(unwritable.ok());
    EXPECT_FALSE(unwritable.transferred);
    EXPECT_TRUE(unwritable.notKept);
}

TEST(HttpClient, StalledTransferEndsAtTheLowSpeedLimitAndCancelCheckAborts) {
    // Declared before the server, so they outlive the handlers that wait on them.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    LocalServer local;
    local.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "text/plain", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // One byte goes out at offset 0, and the next call blocks, so the transfer has begun
            // and then stalls without the connection closing.
            if (offset == 0) return sink.write("a", 1), true;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            return false;
        });
    });
    testsupport::TempFolder folder;
    // The last two values are the low-speed limit: less than 1 byte per second for 1 second. After
    // the single byte nothing more arrives, so the limit is soon reached.
    platform::HttpClient slow({std::chrono::seconds(5), std::chrono::milliseconds(0), 1, std::chrono::seconds(1)});
    const auto timedOut = slow.getToFile(local.url("/stall"), folder / "s.txt");
    EXPECT_FALSE(timedOut.transferred);

    // With 60 seconds here the low-speed limit can't be what ends the transfer early, which leaves
    // the cancel check to do it.
    platform::HttpClient cancelled({std::chrono::seconds(5), std::chrono::milliseconds(0), 1, std::chrono::seconds(60)});
    std::atomic<int> checks{0};
    // The check answers no on its first two calls and yes from the third, so the transfer ends
    // only if the client keeps asking while no data arrives.
    cancelled.setCancelCheck([&] { return ++checks > 2; });
    const auto aborted = cancelled.getToFile(local.url("/stall"), folder / "c.txt");
    EXPECT_FALSE(aborted.transferred);
    EXPECT_FALSE(std::filesystem::exists(folder / "c.txt"));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    // Handlers of both downloads may be waiting here, so all are woken; otherwise the server's
    // destructor would wait for the one left behind.
    released.notify_all();
}

}  // namespace
