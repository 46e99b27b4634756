/*
 * Sends one form request to the traffic service and sorts the outcome into a ServiceAnswer, with
 * helpers that read members of the JSON and word failures for the user. Callers have to look at
 * noHandle and transferred first, then empty, and only then at status, because each later field is
 * filled only when the earlier stages went well. Non-JSON content is the one outcome reported by
 * an exception.
 */
#include "feed/rt_request.h"

#include <ctime>

#include <fmt/format.h>

#include "core/run_flags.h"
#include "core/time_text.h"
#include "feed/rt_client.h"

namespace feed {

ServiceErrorPage::ServiceErrorPage(long httpStatus)
    : std::runtime_error(
          fmt::format("the traffic service answered with an error page (HTTP {}), not with its data", httpStatus)),
      httpStatus_(httpStatus) {}

ServiceAnswer lf_requestRt(RtClient& client, std::string_view path, const std::vector<platform::FormField>& fields,
                           std::string& answerText, RequestCancel cancel, const platform::HttpTimeouts& timeouts) {
    // Cleared first, so that a failed transfer does not leave the previous answer's text behind.
    answerText.clear();
    platform::HttpClient http(timeouts);
    if (cancel == RequestCancel::OnClientStop) http.setCancelFlag(client.stop.flag());
    if (cancel == RequestCancel::OnRunEnd) http.setCancelCheck([] { return core::gf_runEnding(); });
    http.setTransport(client.transport);
    // The host is looked up for each request, so a changed override counts from the next one. The
    // path is appended as it is and must bring its leading slash, as "/v4/auth" does.
    platform::HttpResult result = http.postForm(gf_rtServiceHost() + std::string(path), fields);

    ServiceAnswer answer;
    answer.transferred = result.transferred;
    answer.error = std::move(result.error);
    answer.timedOut = result.timedOut;
    answer.failure = result.failure;
    answer.noHandle = result.noHandle;
    answer.httpStatus = result.status;
    if (!answer.transferred) return answer;
    answerText = std::move(result.body);
    if (answerText.empty()) {
        // The status stays 0 here and the JSON stays null.
        answer.empty = true;
        return answer;
    }
    // With exceptions switched off, the parser returns a discarded value for bad text. answerText
    // still holds that text when the exception leaves.
    answer.json = nlohmann::json::parse(answerText, nullptr, false);
    if (answer.json.is_discarded()) throw ServiceErrorPage(answer.httpStatus);
    // An answer without a "status" gets 100, which cannot be mistaken for the 200 of success.
    answer.status = gf_jsonInt32(answer.json, "status").value_or(kStatusNotANumber);
    return answer;
}

std::string gf_describeFailedRequest(std::string_view path, const ServiceAnswer& answer) {
    const std::string message = gf_jsonText(answer.json, "message");
    return message.empty() ? fmt::format("{} answered with status {}", path, answer.status)
                           : fmt::format("{} answered with status {}: {}", path, answer.status, message);
}

std::string gf_unreachedReason(const ServiceAnswer& answer) {
    using platform::TransferFailure;
    // A timeout is tested first and wins over whatever failure kind is stored beside it.
    switch (answer.timedOut ? TransferFailure::TimedOut : answer.failure) {
        case TransferFailure::NoConnection: return "no connection";
        case TransferFailure::TimedOut: return "no answer in time";
        case TransferFailure::BrokenOff: return "the connection broke off";
        default: return "no answer";
    }
}

std::string gf_errorPageReason(long httpStatus) { return fmt::format("an error page instead of its data, HTTP {}", httpStatus); }

std::string gf_jsonText(const nlohmann::json& json, std::string_view key) {
    if (!json.is_object()) return {};
    const auto member = json.find(key);
    return member != json.end() && member->is_string() ? member->get<std::string>() : std::string();
}

std::int32_t gf_jsonIntervalOrDefault(const nlohmann::json& json, std::string_view key) {
    // A pause of 0 or less would send the next request at once, again and again.
    const std::optional<std::int32_t> interval_ms = gf_jsonInt32(json, key);
    // An "rrl" of 1500 is used as it is; 0, -5 or a missing member gives 2000.
    return interval_ms && *interval_ms > 0 ? *interval_ms : kDefaultInterval_ms;
}

std::string gf_nowTimeText() { return core::gf_timeText(std::time(nullptr)); }

}  // namespace feed
