/*
 * Keeps what the reader threads and the rest of the program share about the traffic service:
 * session, service host, query box and collected ids. Fields behind a mutex are copied out and in
 * whole, so no caller holds a reference into them and each lock lasts only for the copy. The two
 * reset methods build on the common reset and also clear fields that have no lock, so they belong
 * between runs, when no reader is working.
 */
#include "feed/rt_client.h"

#include <cstdlib>
#include <utility>

#include "platform/net/http_client.h"

namespace feed {

namespace {

constexpr std::string_view kRealServiceHost = "https://rtw.flyrealtraffic.com";
constexpr std::size_t kAnswerCapacity = 16384;
constexpr std::size_t kLiveRecordCapacity = 384;

std::mutex g_hostMutex;
std::string g_hostOverride;

}  // namespace

RtTrafficClient g_rtTrafficClient;
RtWeatherClient g_rtWeatherClient;
std::string g_rtKey;
std::atomic<std::int32_t> g_qnhHpa{kStandardQnh_hPa};

// A host set by the program wins over the environment variable, and that over the built-in one. An
// empty variable counts as not set.
std::string gf_rtServiceHost() {
    {
        std::lock_guard lock(g_hostMutex);
        if (!g_hostOverride.empty()) return g_hostOverride;
    }
    const char* fromEnvironment = std::getenv("VURN_RT_HOST");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? std::string(fromEnvironment)
                                                                  : std::string(kRealServiceHost);
}

// An empty host removes the override.
void gf_setRtServiceHost(std::string host) {
    std::lock_guard lock(g_hostMutex);
    g_hostOverride = std::move(host);
}

RtClient::RtClient() {
    platform::gf_initNetwork();
    answerText.reserve(kAnswerCapacity);
}

RtClient::~RtClient() = default;

std::string RtClient::guid() const {
    std::lock_guard lock(guidMutex_);
    return guid_;
}

void RtClient::setGuid(std::string guid) {
    std::lock_guard lock(guidMutex_);
    guid_ = std::move(guid);
}

// The transport and the request intervals stay as they are.
void RtClient::reset() {
    setGuid({});
    stop.clear();
    timeOffset_min = 0;
    value = nlohmann::json();
    answerText.clear();
    secondAnswerText.clear();
    failure.clear();
}

RtTrafficClient::RtTrafficClient() { liveRecords.reserve(kLiveRecordCapacity); }

QueryBox RtTrafficClient::liveBox() const {
    std::lock_guard lock(mutex_);
    return liveBox_;
}

void RtTrafficClient::setLiveBox(const QueryBox& box) {
    std::lock_guard lock(mutex_);
    liveBox_ = box;
}

core::Position RtTrafficClient::rangeCentre() const {
    std::lock_guard lock(mutex_);
    return rangeCentre_;
}

void RtTrafficClient::setRangeCentre(const core::Position& centre) {
    std::lock_guard lock(mutex_);
    rangeCentre_ = centre;
}

void RtTrafficClient::setParkAirport(std::optional<ParkAirportSnapshot> parkAirport) {
    std::lock_guard lock(mutex_);
    parkAirport_ = std::move(parkAirport);
}

std::optional<ParkAirportSnapshot> RtTrafficClient::parkAirport() const {
    std::lock_guard lock(mutex_);
    return parkAirport_;
}

// The callsign may be empty, but the hex id is added regardless. Both are sets, so an aircraft
// seen in several batches is kept once.
void RtTrafficClient::collect(const LineEffects& effects) {
    std::lock_guard lock(mutex_);
    if (!effects.collectCallsign.empty()) collected_.callsigns.insert(effects.collectCallsign);
    collected_.hexIds.insert(effects.collectHexId);
}

// The exchange empties the sets under the same lock that collect() takes: an id added meanwhile is
// either in the returned sets or waits for the next call, never lost between them.
CollectedTrafficIds RtTrafficClient::takeCollected() {
    collectFlag = false;
    std::lock_guard lock(mutex_);
    return std::exchange(collected_, {});
}

void RtTrafficClient::resetFeed() {
    reset();
    feedTime_s = 0.0;
    collectFlag = false;
    outageShown = false;
    answered = false;
    outageText.clear();
    liveRecords.clear();
    liveCount = 0;
    qnh_hPa = kStandardQnh_hPa;
    trafficLampShown = true;
    // Only this flag of the block state changes.
    block.announcementPending = true;  // the last blocked callsign is kept for the process
    {
        // This lock ends with its block, before mutex_ is taken: the two are not nested here, so
        // no lock order arises.
        std::lock_guard lastBoxLock(lastBoxMutex);
        lastBoxPosition = {};
        lastBoxRange_nm = -1.0;
    }
    std::lock_guard lock(mutex_);
    collected_ = {};
    parkAirport_.reset();
    // The box returns to its built-in default, while the range centre keeps its last value.
    liveBox_ = QueryBox{};
}

void RtWeatherClient::resetWeather() {
    reset();
    qnh_hPa = kStandardQnh_hPa;
    weatherValid = false;
    weatherLampShown = false;
    metarStation.clear();
}

}  // namespace feed
