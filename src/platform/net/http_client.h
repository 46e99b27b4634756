#pragma once
// The one HTTP client of the program: every request to a web service goes through it.
// It owns libcurl: the library's global set-up for the program's lifetime, one easy
// handle per request, timeouts on every request, the accepted encodings, URL-encoded
// form bodies, and the outcome as transport result, status, body and error text.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Sets libcurl up once (all features) and keeps it so until the program ends.
// Safe to call from any thread, any number of times.
void gf_initNetwork();

// One name=value pair of a form body; the value is URL-encoded when the body is built.
struct FormField {
    std::string name;
    std::string value;
};

struct HttpTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{30'000};  // 0: no limit on the whole request
    // A transfer slower than lowSpeed_Bps for lowSpeedTime ends as timed out (0 s: no such limit);
    // downloads of unknown size use this instead of a total limit.
    long lowSpeed_Bps = 1;
    std::chrono::seconds lowSpeedTime{0};
};

// Timeouts for file downloads: no total limit, but a stalled transfer ends after 30 s.
inline constexpr HttpTimeouts kDownloadTimeouts{std::chrono::seconds(10), std::chrono::milliseconds(0), 1,
                                                std::chrono::seconds(30)};

// Why nothing was transferred, in the terms a user can be told (libcurl's own text stays in
// HttpResult::error, for the log).
enum class TransferFailure {
    None,          // transferred
    NoConnection,  // the host was not found or refused the connection
    TimedOut,      // a time limit ran out
    BrokenOff,     // the connection broke off during the request or its answer
    Cancelled,     // the caller cancelled it
    Other,
};

struct HttpResult {
    bool transferred = false;  // false: no answer (no connection, timeout, cancelled, ...)
    TransferFailure failure = TransferFailure::None;  // set with transferred false
    long status = 0;           // HTTP status of the answer; 0 without one
    std::string body;
    std::string error;         // libcurl's text when nothing was transferred
    bool timedOut = false;     // nothing was transferred because a time limit ran out
    bool noHandle = false;     // not even a libcurl handle could be made: nothing was sent
    bool notKept = false;      // getToFile: the answer arrived but was not kept (status, write)

    bool ok() const { return transferred && status >= 200 && status < 300 && !notKept; }
};

// libcurl's write callback: appends size x count bytes to the std::string at `target`
// (nothing, and 0, for a null target).
std::size_t lf_curlWriteToString(char* data, std::size_t size, std::size_t count, void* target);

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~
std::string gf_urlEncode(std::string_view text);
// "name=value&..." with every value URL-encoded (names are the program's own and kept as they are).
std::string gf_formBody(const std::vector<FormField>& fields);

// One request as it leaves the client: method ("GET", "POST"), address and body.
struct HttpRequest {
    std::string method;
    std::string url;
    std::string body;
};

// What carries the requests of a client: libcurl unless one of these is given. Tests and fuzz
// targets answer through it without a network, so that the answers run through the real
// request code.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResult perform(const HttpRequest& request) = 0;
};

class HttpClient {
public:
    explicit HttpClient(HttpTimeouts timeouts = {});

    // nullptr: libcurl. The transport must outlive the requests.
    void setTransport(HttpTransport* transport) { transport_ = transport; }

    // A request in progress ends (as not transferred) soon after *flag becomes true.
    // The flag must outlive the requests; nullptr: never cancelled.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // As the flag, for a condition of several parts; called on the requesting thread.
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    const HttpTimeouts& timeouts() const { return timeouts_; }

    // POST of a form body (Content-Type application/x-www-form-urlencoded).
    HttpResult postForm(const std::string& url, const std::vector<FormField>& fields) const;
    // POST of a body already form-encoded by the caller.
    HttpResult postBody(const std::string& url, const std::string& body) const;
    HttpResult get(const std::string& url) const;
    // GET written into a temporary file beside `file`, which replaces `file` only when the
    // whole answer arrived with status 200; otherwise `file` stays as it was and the
    // temporary file is removed. The body stays empty. The result's ok() tells the outcome.
    HttpResult getToFile(const std::string& url, const std::filesystem::path& file) const;

private:
    bool cancelled() const;

    HttpTimeouts timeouts_;
    const std::atomic<bool>* cancel_ = nullptr;
    std::function<bool()> cancelCheck_;
    HttpTransport* transport_ = nullptr;
};

}  // namespace platform
