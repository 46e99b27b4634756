/*
 * Runs single requests of a feed client against a transport that answers from memory.
 * runTrafficAnswer first sets the process-wide clocks and host, then hooks a local FakeService
 * into a client that lives as long as the process, calls the given request and clears what it left
 * behind. The client holds only a pointer to the service, so the two must be parted before the
 * service goes out of scope.
 */
#include "service_fake.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "core/clock.h"
#include "core/geo.h"
#include "feed/feed_clock.h"
#include "fuzz_support.h"
#include "traffic/traffic_state.h"

namespace fuzzsupport {

namespace {

constexpr double kUserLat_deg = 52.3086;
constexpr double kUserLon_deg = 4.7639;
constexpr std::time_t kFixedNow_s = 1717160400;  // 2024-05-31 13:00:00 UTC, a Friday

class InstantClock final : public feed::FeedClock {
public:
    void sleepFor(std::chrono::milliseconds, feed::StopRequest&) override {}
};

platform::HttpResult answered(std::string body) {
    platform::HttpResult result;
    result.transferred = true;
    result.status = 200;
    result.body = std::move(body);
    return result;
}

}  // namespace

FakeService::FakeService(std::string_view path, std::string_view answer, feed::RtClient& client, bool stopAfter)
    : path_(path), answer_(answer), client_(client), stopAfter_(stopAfter) {}

platform::HttpResult FakeService::perform(const platform::HttpRequest& request) {
    // The path under test is compared first, so it wins over the fixed answers below: with
    // "/v4/auth" as path_, the fixed login answer is not reached.
    if (request.url.ends_with(path_)) {
        // The stop is requested before the answer is handed back, so the caller still gets this
        // answer to work on.
        if (stopAfter_) client_.stop.request();
        return answered(answer_);
    }
    if (request.url.ends_with("/v4/nearestmetar")) return answered(R"({"status":200,"data":[{"ICAO":"EHAM"}]})");
    if (request.url.ends_with("/v4/auth"))
        return answered(R"({"status":200,"GUID":"fuzz-guid","server":"fake","rrl":2000,"wrrl":2000})");
    return answered(R"({"status":200,"data":{}})");
}

void prepareFeed() {
    static const bool prepared = [] {
        quietLog();
        // Static because the feed keeps the pointer after this function has returned.
        static InstantClock clock;
        feed::gf_setFeedClock(&clock);
        // The same "now" in every run: the answers' times are judged against it.
        core::gf_setFixedWallClock(std::chrono::system_clock::from_time_t(kFixedNow_s));
        feed::gf_setRtServiceHost("https://service.invalid");
        return true;
    }();
    (void)prepared;
}

void openFakeSession(feed::RtClient& client, FakeService& service) {
    client.stop.clear();
    client.transport = &service;
    client.setGuid("fuzz-guid");
    if (auto* traffic = dynamic_cast<feed::RtTrafficClient*>(&client))
        traffic->setRangeCentre(core::Position{kUserLat_deg, kUserLon_deg});
}

void clearFeedOutput(feed::RtTrafficClient& client) {
    {
        std::lock_guard lock(traffic::g_trafficBufferMutex);
        traffic::g_handedBatches.clear();
        traffic::g_trafficBuffer.clear();
        // Back to buffering, so that the next input starts from the same state as this one.
        traffic::g_trafficBuffering = true;
    }
    client.liveRecords.clear();
    (void)client.takeCollected();
}

void runTrafficAnswer(const std::uint8_t* data, std::size_t size, bool (*request)(feed::RtTrafficClient&, int&)) {
    prepareFeed();
    static feed::RtTrafficClient client;
    FakeService service("/v4/traffic", asText(data, size), client);
    openFakeSession(client, service);
    int status = 0;
    request(client, status);
    clearFeedOutput(client);
    // The static client outlives the local service; without this its pointer would dangle.
    client.transport = nullptr;
}

}  // namespace fuzzsupport
