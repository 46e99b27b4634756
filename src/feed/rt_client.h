#pragma once
// The two clients of the traffic service. The weather client logs in and asks for the
// nearest METAR station and the weather; the traffic client asks for the live traffic
// and logs out. Each reader thread is the only user of its client's request fields;
// the fields other threads touch are atomics or guarded by the client's mutex.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/geo.h"
#include "feed/feed_clock.h"
#include "feed/live_record_parser.h"
#include "feed/live_traffic_record.h"
#include "platform/net/http_client.h"

namespace feed {

inline constexpr std::int32_t kDefaultInterval_ms = 2000;
inline constexpr std::int32_t kStandardQnh_hPa = 1013;

class RtClient {
public:
    RtClient();
    virtual ~RtClient();
    RtClient(const RtClient&) = delete;
    RtClient& operator=(const RtClient&) = delete;

    // The session GUID; empty while there is no session.
    std::string guid() const;
    void setGuid(std::string guid);
    bool hasSession() const { return !guid().empty(); }

    // Pauses up to the given time on the feed clock; a stop request ends it early.
    void sleepFor(std::chrono::milliseconds duration) { gf_feedClock().sleepFor(duration, stop); }
    void sleepFor(std::int32_t duration_ms) { sleepFor(std::chrono::milliseconds(duration_ms)); }

    // Clears the GUID, the answer texts, the JSON value, the time offset and the stop
    // request. The request intervals keep their values.
    void reset();

    StopRequest stop;
    // What carries the client's requests; nullptr: the network. Set before the client is used.
    platform::HttpTransport* transport = nullptr;
    std::atomic<std::int32_t> timeOffset_min{0};              // past data, minutes (at most 40320)
    std::atomic<std::int32_t> trafficInterval_ms{kDefaultInterval_ms};  // the service's "rrl"
    std::atomic<std::int32_t> weatherInterval_ms{kDefaultInterval_ms};  // the service's "wrrl"

    // Used by one thread at a time (the client's reader; the login before the readers start).
    std::string answerText;
    std::string secondAnswerText;  // the login's answer
    // Why the reader's loop ended with a status: the request and the service's answer
    // ("/v4/traffic answered with status 500: ..."); empty when no request failed.
    std::string failure;
    nlohmann::json value;

private:
    mutable std::mutex guidMutex_;
    std::string guid_;
};

struct QueryBox {
    double top = 52.44;
    double bottom = 52.17;
    double left = 4.54;
    double right = 4.98;
    bool operator==(const QueryBox&) const = default;
};

// The park airport as the feed's ground filter needs it.
struct ParkAirportSnapshot {
    core::Position position;
    std::optional<double> elevation_ft;
};

// The ids of the aircraft seen while collecting, for the traffic manager.
struct CollectedTrafficIds {
    std::set<std::string> callsigns;
    std::set<std::uint32_t> hexIds;
};

class RtTrafficClient : public RtClient {
public:
    RtTrafficClient();

    QueryBox liveBox() const;
    void setLiveBox(const QueryBox& box);
    core::Position rangeCentre() const;
    void setRangeCentre(const core::Position& centre);
    // Set when a park airport is read (its position and, when known, its elevation);
    // nullopt when there is none.
    void setParkAirport(std::optional<ParkAirportSnapshot> parkAirport);
    std::optional<ParkAirportSnapshot> parkAirport() const;

    void collect(const LineEffects& effects);
    CollectedTrafficIds takeCollected();

    // Every field back to its start value (gf_resetTrafficFeed).
    void resetFeed();

    std::atomic<bool> trafficLampShown{true};
    std::atomic<double> feedTime_s{0.0};          // time of the last parsed live record
    std::atomic<std::int32_t> qnh_hPa{kStandardQnh_hPa};
    std::atomic<std::int64_t> liveCount{0};       // records of the last batch
    std::atomic<bool> collectFlag{false};
    std::atomic<bool> outageShown{false};         // the status line tells of a service outage
    std::atomic<bool> answered{false};            // a traffic request was answered with status 200

    // Traffic reader only.
    std::string outageText;  // the warning on the window while the service cannot be reached
    std::vector<LiveTrafficRecord> liveRecords;
    BlockState block;
    // The position and range of the last box (gf_updateQueryBox: the orchestrator, the main
    // loop and the range edits, one at a time under the lock).
    std::mutex lastBoxMutex;
    core::Position lastBoxPosition;
    double lastBoxRange_nm = -1.0;

private:
    mutable std::mutex mutex_;  // the box, the centre, the park airport and the collected ids
    QueryBox liveBox_;
    core::Position rangeCentre_;
    std::optional<ParkAirportSnapshot> parkAirport_;
    CollectedTrafficIds collected_;
};

class RtWeatherClient : public RtClient {
public:
    // The weather fields back to their start values too.
    void resetWeather();

    std::atomic<bool> weatherLampShown{false};
    std::atomic<std::int32_t> qnh_hPa{kStandardQnh_hPa};
    std::atomic<bool> weatherValid{false};
    // Weather reader only.
    std::string metarStation;
};

extern RtTrafficClient g_rtTrafficClient;
extern RtWeatherClient g_rtWeatherClient;
// The user's service key, read at start-up. Never logged.
extern std::string g_rtKey;
// The current QNH in hPa, published by the weather reader.
extern std::atomic<std::int32_t> g_qnhHpa;

// The traffic manager takes the ids collected since the last call; collecting stops
// until the next first answer or until the traffic manager sets the collect flag again.
CollectedTrafficIds gf_takeCollectedTrafficIds();

// The service's base address ("https://host"): $VURN_RT_HOST when set, else the real
// service. Tests and the demo point it at a stand-in on 127.0.0.1.
std::string gf_rtServiceHost();
void gf_setRtServiceHost(std::string host);

}  // namespace feed
