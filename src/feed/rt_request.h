#pragma once
// How every request to the traffic service is made: a form POST to the service host
// with one of its paths, a JSON answer whose "status" member (not the HTTP status)
// tells how it went.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_numbers.h"
#include "platform/net/http_client.h"

namespace feed {

class RtClient;

// What ends a request in progress early.
enum class RequestCancel {
    OnClientStop,  // the client's stop request (the readers' requests)
    OnRunEnd,      // the run's end (the login: a stop left from a reader of an earlier run must not end it)
    Never,         // the logout, which must reach the service
};

// Transport limits: a hung service must free a reader and the exit in bounded time.
inline constexpr platform::HttpTimeouts kServiceTimeouts{std::chrono::seconds(10), std::chrono::seconds(20)};
inline constexpr platform::HttpTimeouts kLogoutTimeouts{std::chrono::seconds(2), std::chrono::seconds(3)};

// "status" when it is not a number.
inline constexpr int kStatusNotANumber = 100;

struct ServiceAnswer {
    bool transferred = false;  // false: see error
    std::string error;         // libcurl's text
    bool timedOut = false;     // not transferred: a time limit ran out
    platform::TransferFailure failure = platform::TransferFailure::None;  // why not transferred
    bool noHandle = false;     // nothing was sent: no libcurl handle could be made
    bool empty = false;        // transferred, but no content
    long httpStatus = 0;       // the HTTP status of a transferred answer
    int status = 0;            // the answer's "status"; kStatusNotANumber when not a number
    nlohmann::json json;       // the parsed answer
};

// The service answered, but with something that is not JSON: a proxy's or web server's
// error page, say. Its HTTP status tells the user more than the parser's complaint.
class ServiceErrorPage : public std::runtime_error {
public:
    explicit ServiceErrorPage(long httpStatus);
    long httpStatus() const { return httpStatus_; }

private:
    long httpStatus_;
};

// POSTs the fields to host + path. The answer text lands in `answerText`; a non-empty one
// is parsed (an answer that is not JSON is thrown as ServiceErrorPage). A request in
// progress is cancelled as `cancel` says.
ServiceAnswer lf_requestRt(RtClient& client, std::string_view path, const std::vector<platform::FormField>& fields,
                           std::string& answerText, RequestCancel cancel = RequestCancel::OnClientStop,
                           const platform::HttpTimeouts& timeouts = kServiceTimeouts);

// "PATH answered with status N: MESSAGE" (without ": MESSAGE" when the answer has none): which
// request failed and how, for the window.
std::string gf_describeFailedRequest(std::string_view path, const ServiceAnswer& answer);

// Why a request did not reach the service, in the words the window shows ("the connection
// broke off"); libcurl's own text ("Transferred a partial file") is for the log.
std::string gf_unreachedReason(const ServiceAnswer& answer);
// The same for an answer that was an error page instead of the service's data.
std::string gf_errorPageReason(long httpStatus);

// The error line of a request that could not even be started.
inline constexpr std::string_view kNoHandleLine = "curl init error ?";

// The member's text, or "" when it is missing or not a text.
std::string gf_jsonText(const nlohmann::json& json, std::string_view key);

// The one reader of the integers of an answer ("status", "rrl", "wrrl"); see core/json_numbers.h.
using core::gf_jsonInt32;
// A request interval ("rrl", "wrrl") of an answer, or kDefaultInterval_ms when it is no such
// integer or not positive.
std::int32_t gf_jsonIntervalOrDefault(const nlohmann::json& json, std::string_view key);

// "Www Mmm dd hh:mm:ss yyyy" of now (UTC): the time of the failure lines.
std::string gf_nowTimeText();

}  // namespace feed
