/*
 * Answers HTTP POSTs with JSON computed from a scenario or a recorded day, unless a test has
 * queued something else for the path. A request is recorded first, then matched against the
 * scripted answers and the outage flag, and what remains goes to answerFor, which checks the
 * session and picks the traffic, weather or airport reply. Handlers run on the server's threads,
 * so mutex_ guards the scripts, sessions, intervals and request log, while the two clock offsets
 * are atomics read without it. Replay and the served-record sink have no lock and must be set
 * before start.
 */
#include "rt_standin.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>

#include "served_log.h"
#include "start_clearance.h"

namespace standin {

namespace {

using nlohmann::json;

// A missing field and one that doesn't start with a number both give the fallback. from_chars
// stops at the first character it can't use, so "12abc" reads as 12, while a leading space or plus
// sign gives the fallback.
double field(const ReceivedRequest& request, const std::string& name, double fallback) {
    const auto it = request.fields.find(name);
    if (it == request.fields.end()) return fallback;
    double value = fallback;
    const auto [end, error] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    (void)end;
    return error == std::errc() ? value : fallback;
}

// A missing field and an empty one look the same to the callers.
std::string text(const ReceivedRequest& request, const std::string& name) {
    const auto it = request.fields.find(name);
    return it == request.fields.end() ? std::string() : it->second;
}

std::string errorAnswer(int status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

double systemNow_s() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The page goes into rawBody, which the handler prefers over the JSON fields, so status and
// message play no part in this answer.
ScriptedAnswer gf_errorPageAnswer(int httpStatus) {
    ScriptedAnswer answer;
    answer.httpStatus = httpStatus;
    answer.contentType = "text/html";
    answer.rawBody = fmt::format(
        "<html>\r\n<head><title>{0} Internal Server Error</title></head>\r\n<body>\r\n<center><h1>{0} Internal "
        "Server Error</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
        httpStatus);
    return answer;
}

RtStandIn::RtStandIn(Scenario scenario)
    : scenario_(std::move(scenario)), now_s_(&systemNow_s) {
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest request{req.path, req.body, {}};
        // When a name comes more than once, the last value wins.
        for (const auto& [name, value] : req.params) request.fields[name] = value;
        {
            // Recorded before any delay, drop or outage, so requests() and count() include
            // requests that never get an answer.
            std::lock_guard lock(mutex_);
            received_.push_back(request);
        }
        ScriptedAnswer scripted;
        // This uses up a queued answer even during an outage, where the request is then dropped.
        const bool isScripted = takeScripted(req.path, scripted);
        if (isScripted && scripted.delay.count() > 0 && !server_.waitOrStopped(scripted.delay)) {
            res.status = 503;
            return;
        }
        // The provider promises 100 bytes and fails before sending one, which makes httplib give
        // up the connection. The observer isn't told of such a request.
        if ((isScripted && scripted.dropConnection) || outOfService()) {
            res.set_content_provider(100, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        std::string body;
        // The first match wins: raw text, empty body, non-numeric status, then a status other than
        // 200. A script with none of these, such as one with just a delay, falls through to the
        // real answer.
        if (isScripted && !scripted.rawBody.empty()) {
            body = scripted.rawBody;
        } else if (isScripted && scripted.emptyBody) {
            body.clear();
        } else if (isScripted && scripted.statusNotANumber) {
            body = json{{"status", "fine"}, {"message", scripted.message}}.dump();
        } else if (isScripted && scripted.status != 200) {
            body = errorAnswer(scripted.status, scripted.message);
        } else {
            body = answerFor(request);
        }
        // Runs without mutex_ held and before the response goes out.
        notify(request, body);
        if (isScripted) res.status = scripted.httpStatus;
        res.set_content(body, isScripted ? scripted.contentType.c_str() : "application/json");
    };
    for (const char* path : {"/v4/auth", "/v4/deauth", "/v4/traffic", "/v4/weather", "/v4/nearestmetar"}) {
        server_.http().Post(path, handle);
    }
}

// The handler captures this, and mutex_ and the maps are destroyed before server_ because they are
// declared after it. The server therefore has to stop while they still exist.
RtStandIn::~RtStandIn() { stop(); }

int RtStandIn::start(int port) {
    {
        std::lock_guard lock(mutex_);
        // Both offsets are set before the server listens, so the first request already finds them.
        // With counting from the first login they hold until that login replaces them.
        start_s_.store(now_s_());
        periodicShift_s_.store(gf_periodicClockShift_s(scenario_, start_s_.load()));
    }
    return server_.start(port);
}

// With from_start, a start at 1000 and a snapshot at 1090 give plan time 90. Other aircraft keep
// to the epoch plus the periodic shift, whatever the start was.
AircraftState RtStandIn::stateAt(const ScenarioAircraft& aircraft, double snapshot_s) const {
    return gf_stateAt(scenario_.airport, aircraft,
                      aircraft.fromStart ? snapshot_s - start_s_.load() : snapshot_s + periodicShift_s_.load());
}

void RtStandIn::stop() { server_.stop(); }

void RtStandIn::script(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripted_[path].push_back(std::move(answer));
}

void RtStandIn::answerAlways(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    standing_[path] = std::move(answer);
}

void RtStandIn::setOutOfService(bool out) {
    std::lock_guard lock(mutex_);
    outOfService_ = out;
}

bool RtStandIn::outOfService() const {
    std::lock_guard lock(mutex_);
    return outOfService_;
}

// The clock is called with mutex_ held, so it must not call back into this object: the mutex isn't
// recursive.
void RtStandIn::setClock(std::function<double()> now_s) {
    std::lock_guard lock(mutex_);
    now_s_ = std::move(now_s);
}

void RtStandIn::countScenarioFromFirstLogin() {
    std::lock_guard lock(mutex_);
    fromFirstLogin_ = true;
}

void RtStandIn::setIntervals(int rrl_ms, int wrrl_ms) {
    std::lock_guard lock(mutex_);
    rrl_ms_ = rrl_ms;
    wrrl_ms_ = wrrl_ms;
}

void RtStandIn::setAcceptedKey(std::string key) {
    std::lock_guard lock(mutex_);
    acceptedKey_ = std::move(key);
}

void RtStandIn::setObserver(std::function<void(const ReceivedRequest&, const std::string&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// The observer is copied under the lock and called outside it, so it may call requests() or
// script() without a deadlock.
void RtStandIn::notify(const ReceivedRequest& request, const std::string& body) const {
    std::function<void(const ReceivedRequest&, const std::string&)> observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer) observer(request, body);
}

std::vector<ReceivedRequest> RtStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t RtStandIn::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : received_) n += r.path == path ? 1 : 0;
    return n;
}

std::set<std::string> RtStandIn::activeSessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

// Queued answers go first, in order, and are moved out. The standing answer is copied, so it stays
// for later requests. False means the caller computes the answer itself.
bool RtStandIn::takeScripted(const std::string& path, ScriptedAnswer& answer) {
    std::lock_guard lock(mutex_);
    auto it = scripted_.find(path);
    if (it == scripted_.end() || it->second.empty()) {
        const auto standing = standing_.find(path);
        if (standing == standing_.end()) return false;
        answer = standing->second;
        return true;
    }
    answer = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

std::string RtStandIn::answerFor(const ReceivedRequest& request) {
    std::unique_lock lock(mutex_);
    const double now_s = now_s_();
    const int rrl = rrl_ms_, wrrl = wrrl_ms_;
    if (request.path == "/v4/auth") {
        // This comes before the key check, so a refused login also starts the scenario's clock.
        if (fromFirstLogin_ && !loginSeen_) {
            loginSeen_ = true;
            start_s_.store(now_s);
            periodicShift_s_.store(gf_periodicClockShift_s(scenario_, now_s));
        }
        const std::string key = text(request, "license");
        if (key.empty() || (!acceptedKey_.empty() && key != acceptedKey_))
            return errorAnswer(401, "License not valid");
        // The counter fills the last twelve hex digits: session 1 ends in 000000000001, session 16
        // in 000000000010. It never goes back, so an ended session's GUID isn't handed out again.
        const std::string guid = fmt::format("5f3c2a10-7d4e-4b8a-9c21-{:012x}", ++sessionCounter_);
        sessions_.insert(guid);
        return json{{"status", 200}, {"GUID", guid}, {"server", "standin-1"}, {"rrl", rrl}, {"wrrl", wrrl}}.dump();
    }
    const std::string guid = text(request, "GUID");
    // Everything past the login needs an open session, the logout included, so a second logout
    // with the same GUID gets 401.
    if (sessions_.count(guid) == 0) return errorAnswer(401, "GUID not valid");
    if (request.path == "/v4/deauth") {
        sessions_.erase(guid);
        return json{{"status", 200}, {"message", "Session ended"}, {"server", "standin-1"}}.dump();
    }
    // bufferedTraffic locks mutex_ again, so holding it here would deadlock. The clock and
    // intervals needed below were copied while it was held.
    lock.unlock();
    // toffset counts minutes into the past: 10 gives a snapshot 600 s old.
    const double snapshot_s = now_s - field(request, "toffset", 0.0) * 60.0;
    const ScenarioAirport& airport = scenario_.airport;
    if (request.path == "/v4/nearestmetar") {
        // Flat-earth distance: degrees times 60 are nautical miles, with longitude narrowed by the
        // cosine of the latitude. A point 0.5° due north is 30 nm away.
        const double dist_nm = std::hypot(field(request, "lat", 0.0) - airport.lat_deg,
                                          (field(request, "lon", 0.0) - airport.lon_deg) *
                                              std::cos(airport.lat_deg * 3.141592653589793 / 180.0)) * 60.0;
        return json{{"status", 200}, {"data", json::array({{{"ICAO", airport.icao}, {"Dist", dist_nm}}})}}.dump();
    }
    if (request.path == "/v4/weather") {
        return json{{"status", 200},
                    {"wrrl", wrrl},
                    {"data", {{"QNH", airport.qnh_hPa}, {"METAR", airport.metar}}}}
            .dump();
    }
    const std::string queryType = text(request, "querytype");
    std::string data;
    // Tested before buffercount, so a parked query that carries both gets the parked list.
    if (queryType == "parkedtraffic") return parkedTraffic(request, snapshot_s);
    if (request.fields.count("buffercount") != 0) return bufferedTraffic(request, snapshot_s);
    // liveTraffic returns just the data object, because bufferedTraffic nests it per snapshot; the
    // status and interval are added here.
    json answer = json::parse(liveTraffic(request, snapshot_s));
    answer["status"] = 200;
    answer["rrl"] = rrl;
    return answer.dump();
}

void RtStandIn::setReplay(ReplayDay day) { replay_ = std::move(day); }

void RtStandIn::setServedRecordSink(std::function<void(const std::vector<ReplayRecord>&)> sink) {
    servedSink_ = std::move(sink);
}

void RtStandIn::addReplayedTraffic(json& data, std::vector<ReplayRecord>& served, double snapshot_s,
                                   const std::function<bool(double, double)>& inBox) const {
    // The recorded day runs from the server's start; its records are served with today's times.
    const double shift_s = start_s_.load() - replay_->firstTime_s;
    for (const auto& [hex, track] : replay_->tracks) {
        // With a start at 10000 and a first record at 400 the shift is 9600: a snapshot at 10060
        // looks up 460, and a record from 455 is served as 10055.
        const ReplayRecord* record = gf_replayRecordAt(track, snapshot_s - shift_s);
        if (record == nullptr || !inBox(record->lat_deg, record->lon_deg)) continue;
        const ScenarioAircraft aircraft = gf_replayAircraft(*record);
        const AircraftState state = gf_replayState(*record);
        json array = gf_liveTrafficArray(aircraft, state, record->time_s + shift_s);
        if (servedSink_) served.push_back(gf_servedRecord(aircraft, state, record->time_s + shift_s));
        // A recording holds no airspeed nor bank: the service sends none then, and the program
        // takes its own (an airspeed of 0 would read as a stall).
        array[20] = nullptr;
        array[23] = nullptr;
        data[hex] = std::move(array);
    }
}

// Missing box edges default to the whole globe, and the edges themselves count as inside.
std::string RtStandIn::liveTraffic(const ReceivedRequest& request, double snapshot_s) const {
    const double top = field(request, "top", 90.0), bottom = field(request, "bottom", -90.0);
    const double left = field(request, "left", -180.0), right = field(request, "right", 180.0);
    json data = json::object();
    std::vector<ReplayRecord> served;
    if (replay_) {
        addReplayedTraffic(data, served, snapshot_s, [&](double lat_deg, double lon_deg) {
            return lat_deg <= top && lat_deg >= bottom && lon_deg >= left && lon_deg <= right;
        });
    } else {
        for (const auto& aircraft : scenario_.aircraft) {
            if (!aircraft.live) continue;
            const AircraftState state = stateAt(aircraft, snapshot_s);
            // Aircraft at the end of their period are left out before their plan starts over
            // elsewhere.
            if (!state.reported) continue;
            if (state.lat_deg > top || state.lat_deg < bottom || state.lon_deg < left || state.lon_deg > right) continue;
            data[aircraft.hexId] = gf_liveTrafficArray(aircraft, state, snapshot_s);
            if (servedSink_) served.push_back(gf_servedRecord(aircraft, state, snapshot_s));
        }
    }
    // Called once per snapshot and not for an empty one, so a buffered request can call it several
    // times.
    if (servedSink_ && !served.empty()) servedSink_(served);
    return json{{"data", data}}.dump();
}

std::string RtStandIn::bufferedTraffic(const ReceivedRequest& request, double snapshot_s) const {
    const int count = static_cast<int>(field(request, "buffercount", 5.0));
    const double step_s = field(request, "buffertime", 6.0);
    json data = json::object();
    // Goes back in time: with the defaults buffer_0 is the snapshot itself and buffer_4 is 24 s
    // older. A count of zero or less gives an empty data object.
    for (int k = 0; k < count; ++k) {
        data[fmt::format("buffer_{}", k)] = json::parse(liveTraffic(request, snapshot_s - step_s * k))["data"];
    }
    int rrl = 2000;
    {
        std::lock_guard lock(mutex_);
        rrl = rrl_ms_;
    }
    return json{{"status", 200}, {"rrl", rrl}, {"data", data}}.dump();
}

std::string RtStandIn::parkedTraffic(const ReceivedRequest& request, double snapshot_s) const {
    const double top = field(request, "top", 90.0), bottom = field(request, "bottom", -90.0);
    const double left = field(request, "left", -180.0), right = field(request, "right", 180.0);
    json data = json::object();
    for (const auto& aircraft : scenario_.aircraft) {
        // Taken from the scenario even during a replay, and whatever the live flag says. An
        // aircraft without a stand name is left out.
        if (aircraft.kind != FlightKind::Parked || aircraft.stand.empty()) continue;
        const AircraftState state = stateAt(aircraft, snapshot_s);
        // state.reported isn't tested here, so a parked aircraft stays listed during the stretch
        // at the end of its period when live traffic leaves it out.
        if (state.lat_deg > top || state.lat_deg < bottom || state.lon_deg < left || state.lon_deg > right) continue;
        // The time served is half an hour before the snapshot, in whole seconds: 10000.7 gives
        // 8200.
        data[aircraft.hexId] = json::array({state.lat_deg, state.lon_deg, aircraft.stand, aircraft.type,
                                            aircraft.registration, std::floor(snapshot_s - 1800.0), aircraft.callsign});
    }
    return json{{"status", 200}, {"data", data}}.dump();
}

}  // namespace standin
