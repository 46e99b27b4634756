/*
 * Sends HTTP GET and POST requests and returns the answer in memory or writes it to a file. When a
 * transport object is set, the client's methods hand the request to it; otherwise they go through
 * perform, which sets up a fresh libcurl handle, blocks until the transfer ends and turns the
 * outcome into an HttpResult. The sink passed to perform decides where the received bytes go, and
 * the cancel source is polled while they arrive. An in-memory request reports any HTTP status as a
 * completed transfer, while a download to a file keeps only a 200 answer.
 */
#include "platform/net/http_client.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <curl/curl.h>

#include "platform/os/files.h"

namespace platform {

namespace {

// libcurl's global state lives exactly as long as the program.
struct CurlLibrary {
    CurlLibrary() { curl_global_init(CURL_GLOBAL_ALL); }
    ~CurlLibrary() { curl_global_cleanup(); }
    // Not copyable, since a copy's destructor would run the global cleanup a second time.
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;
};

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct FileCloser {
    // The result of fclose is lost here, so getToFile closes the file itself on its normal path
    // and this serves only early exits.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// libcurl's write callback for an answer kept in memory.
size_t lf_curlWriteToString(char* data, size_t size, size_t count, void* target) {
    // Returning fewer bytes than were offered makes libcurl abort the transfer with a write error.
    if (target == nullptr) return 0;
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

namespace {

size_t writeToFile(char* data, size_t size, size_t count, void* target) {
    // fwrite counts items and libcurl expects bytes, hence the factor. On a full disk the smaller
    // number ends the transfer.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(target)) * size;
}

// What ends a request early: a flag, a check of several conditions, or both.
struct CancelSource {
    const std::atomic<bool>* flag = nullptr;
    const std::function<bool()>* check = nullptr;

    // `check` may point to an empty std::function, so both the pointer and the function have to be
    // tested before a call.
    bool any() const { return flag != nullptr || (check != nullptr && *check); }
    bool operator()() const {
        // Relaxed order is enough because no other data is handed over through the flag.
        if (flag != nullptr && flag->load(std::memory_order_relaxed)) return true;
        return check != nullptr && *check && (*check)();
    }
};

// Non-zero aborts the transfer; libcurl calls this at least about once a second.
int checkCancel(void* source, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<const CancelSource*>(source))() ? 1 : 0;
}

enum class Method { Get, Post };

// Groups libcurl's codes by what a caller can act on. Codes not named here, such as a failed
// certificate check, too many redirects or a write error from the sink, end up as Other.
TransferFailure lf_transferFailure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return TransferFailure::NoConnection;
        case CURLE_OPERATION_TIMEDOUT: return TransferFailure::TimedOut;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_SSL_CONNECT_ERROR: return TransferFailure::BrokenOff;
        case CURLE_ABORTED_BY_CALLBACK: return TransferFailure::Cancelled;
        default: return TransferFailure::Other;
    }
}

struct Sink {
    curl_write_callback function;
    void* target;
};

// `body` must not be null for a POST and is not touched for a GET. `cancel` is used by address
// during the transfer, which is sound because the call blocks until libcurl is done with it.
HttpResult perform(const std::string& url, Method method, const std::string* body, Sink sink,
                   const HttpTimeouts& timeouts, const CancelSource& cancel) {
    gf_initNetwork();
    HttpResult result;
    EasyHandle handle{curl_easy_init()};
    if (!handle) {
        result.noHandle = true;
        result.failure = TransferFailure::Other;
        result.error = "curl init error";
        return result;
    }
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // libcurl also unpacks the answer, so the sink receives plain bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "deflate,gzip");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we run on many threads
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    // Ends a stalled transfer before the total limit: with 100 and 30, one that stays under 100
    // bytes a second for 30 seconds. libcurl reports this as a timeout too, so it shows up as
    // TimedOut.
    if (timeouts.lowSpeedTime.count() > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeed_Bps);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.lowSpeedTime.count()));
    }
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, sink.function);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, sink.target);
    if (cancel.any()) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &checkCancel);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancel);
        // libcurl leaves the progress callback uncalled by default, so without this line the
        // cancel source would never be asked.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    if (method == Method::Post) {
        // Must precede COPYPOSTFIELDS, which copies the body at once and would otherwise measure
        // it with strlen, cutting it at the first zero byte. Setting the fields also turns the
        // request into a POST.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body->c_str());
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        result.failure = lf_transferFailure(code);
        return result;
    }
    // True for any complete exchange: a 404 is a transfer with status 404, not a failure.
    result.transferred = true;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

}  // namespace

void gf_initNetwork() {
    static CurlLibrary library;  // thread-safe initialisation, released at program end
}

// Works byte by byte, so UTF-8 text needs no special care: "a b" becomes "a%20b" and "é" becomes
// "%C3%A9".
std::string gf_urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Only values are encoded; names go in as they are and must not contain '&' or '='. The fields a =
// "1&2" and b = "x y" give "a=1%262&b=x%20y", and an empty list gives an empty body.
std::string gf_formBody(const std::vector<FormField>& fields) {
    std::string body;
    for (const auto& field : fields) {
        if (!body.empty()) body += '&';
        body += field.name;
        body += '=';
        body += gf_urlEncode(field.value);
    }
    return body;
}

HttpClient::HttpClient(HttpTimeouts timeouts) : timeouts_(timeouts) { gf_initNetwork(); }

bool HttpClient::cancelled() const { return CancelSource{cancel_, &cancelCheck_}(); }

HttpResult HttpClient::postForm(const std::string& url, const std::vector<FormField>& fields) const {
    return postBody(url, gf_formBody(fields));
}

HttpResult HttpClient::postBody(const std::string& url, const std::string& body) const {
    if (transport_ != nullptr) return transport_->perform({"POST", url, body});
    std::string answer;
    answer.reserve(16384);
    HttpResult result = perform(url, Method::Post, &body, {&lf_curlWriteToString, &answer}, timeouts_, CancelSource{cancel_, &cancelCheck_});
    // Done after a failure as well, so the body may then hold the part that arrived before the
    // break.
    result.body = std::move(answer);
    return result;
}

HttpResult HttpClient::get(const std::string& url) const {
    if (transport_ != nullptr) return transport_->perform({"GET", url, {}});
    std::string answer;
    HttpResult result = perform(url, Method::Get, nullptr, {&lf_curlWriteToString, &answer}, timeouts_, CancelSource{cancel_, &cancelCheck_});
    result.body = std::move(answer);
    return result;
}

namespace {

// A name beside the target that no other download in this process uses at the same time.
std::filesystem::path lf_partFile(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path part = file;
    // Being in the target's folder lets the later rename stay on one file system. "data.bin"
    // becomes something like "data.bin.part0-4711", with the counter telling apart downloads
    // within the process.
    part += ".part" + std::to_string(counter.fetch_add(1)) + "-" +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
    return part;
}

}  // namespace

// Downloads to a part file and renames it at the end, so an existing target stays untouched until
// a full answer is on disk.
HttpResult HttpClient::getToFile(const std::string& url, const std::filesystem::path& file) const {
    HttpResult result;
    const std::filesystem::path part = lf_partFile(file);
    {
        std::unique_ptr<std::FILE, FileCloser> out{platform::gf_openFile(part, "wb")};
        if (!out) {
            result.notKept = true;  // nothing was sent: the file could not be made
            result.error = "cannot write " + file.string();
            return result;
        }
        if (transport_ != nullptr) {
            result = transport_->perform({"GET", url, {}});
            if (result.transferred && !result.body.empty())
                std::fwrite(result.body.data(), 1, result.body.size(), out.get());
            // Emptied so that the caller gets the same result as from the libcurl branch, which
            // never fills it.
            result.body.clear();
        } else {
            result = perform(url, Method::Get, nullptr, {&writeToFile, out.get()}, timeouts_,
                             CancelSource{cancel_, &cancelCheck_});
        }
        // Buffered data may fail to reach the disk only at this point, so both results count.
        // release() stops the deleter from closing the file again, and closing comes before the
        // rename because Windows refuses to rename a file that is open this way.
        const bool flushed = std::fflush(out.get()) == 0;
        const bool closed = std::fclose(out.release()) == 0;
        if (result.transferred && (!flushed || !closed)) {
            result.notKept = true;
            result.error = "cannot write " + file.string();
        }
    }
    // Exactly 200 is required: an error page, or an answer such as 204 or 206, is not kept as the
    // file.
    if (result.transferred && result.status != 200 && !result.notKept) {
        result.notKept = true;
        result.error = "HTTP status " + std::to_string(result.status);
    }
    std::error_code ec;
    if (result.ok()) {
        std::filesystem::rename(part, file, ec);
        if (!ec) return result;
        result.notKept = true;
        result.error = "cannot write " + file.string() + ": " + ec.message();
    }
    // Reached whenever the part file did not become the target. The error code keeps remove from
    // throwing and is then ignored, so the result still tells the first failure.
    std::filesystem::remove(part, ec);
    return result;
}

}  // namespace platform
