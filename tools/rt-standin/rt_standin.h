#pragma once
// A stand-in of the traffic web service on 127.0.0.1: /v4/auth, /v4/deauth, /v4/traffic
// (live, buffered and parked), /v4/weather and /v4/nearestmetar, answering from a scenario.
// Tests script its answers (a status, an empty body, a slow answer, a dropped connection,
// an HTML error page, an outage) and read back every request it received.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "local_server.h"
#include "replay.h"
#include "scenario.h"

namespace httplib {
class Server;
}

namespace standin {

struct ReceivedRequest {
    std::string path;
    std::string body;
    std::map<std::string, std::string> fields;  // the decoded form fields
};

// One scripted answer, used once by the next request to its path.
struct ScriptedAnswer {
    int status = 200;            // the JSON "status"
    std::string message;         // the JSON "message"
    bool statusNotANumber = false;
    bool emptyBody = false;
    bool dropConnection = false;  // close without an answer
    std::chrono::milliseconds delay{0};  // answer late (ends early when the server stops)
    std::string rawBody;         // answer exactly this text
    int httpStatus = 200;        // the HTTP status of the answer
    std::string contentType = "application/json";
};

// What a web server in front of the service sends when the service fails: an HTML page.
ScriptedAnswer gf_errorPageAnswer(int httpStatus);

class RtStandIn {
public:
    explicit RtStandIn(Scenario scenario);
    ~RtStandIn();
    RtStandIn(const RtStandIn&) = delete;
    RtStandIn& operator=(const RtStandIn&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one) and answers on a thread of its own.
    int start(int port = 0);
    void stop();
    int port() const { return server_.port(); }
    std::string baseUrl() const { return server_.baseUrl(); }

    // Scripted answers, per path ("/v4/traffic" ...), used in order.
    void script(const std::string& path, ScriptedAnswer answer);
    // The answer to every request to the path once its scripted ones are used up.
    void answerAlways(const std::string& path, ScriptedAnswer answer);
    // Out of service: every request is dropped without an answer until it is back.
    void setOutOfService(bool out);
    // The time of the snapshots, seconds since 1970 (default: the system clock). An aircraft
    // whose plan runs from the start counts its plan's time from the clock's reading at start().
    void setClock(std::function<double()> now_s);
    // The scenario's aircraft that count their time from the start (from_start) count it from
    // the first login instead: the program's own start, however long the services and the
    // program's start-up took. Call before start().
    void countScenarioFromFirstLogin();
    void setIntervals(int rrl_ms, int wrrl_ms);
    // The key the login accepts; empty: any key but an empty one.
    void setAcceptedKey(std::string key);
    // Live traffic from a recorded day instead of the scenario's aircraft (the scenario's airport,
    // weather and parked aircraft stay): the day starts when the server starts, and each
    // aircraft shows its latest record at the service's cadence. Before start().
    void setReplay(ReplayDay day);

    // Called with the live-traffic records of every answer, as they are served (on the server's
    // threads). Before start().
    void setServedRecordSink(std::function<void(const std::vector<ReplayRecord>&)> sink);

    // Called with every request and the body of its answer (on the server's threads).
    void setObserver(std::function<void(const ReceivedRequest&, const std::string&)> observer);

    std::vector<ReceivedRequest> requests() const;
    std::size_t count(const std::string& path) const;
    std::set<std::string> activeSessions() const;

private:
    bool takeScripted(const std::string& path, ScriptedAnswer& answer);
    bool outOfService() const;
    std::string answerFor(const ReceivedRequest& request);
    std::string liveTraffic(const ReceivedRequest& request, double snapshot_s) const;
    void addReplayedTraffic(nlohmann::json& data, std::vector<ReplayRecord>& served, double snapshot_s,
                            const std::function<bool(double, double)>& inBox) const;
    std::string bufferedTraffic(const ReceivedRequest& request, double snapshot_s) const;
    std::string parkedTraffic(const ReceivedRequest& request, double snapshot_s) const;
    void notify(const ReceivedRequest& request, const std::string& body) const;
    AircraftState stateAt(const ScenarioAircraft& aircraft, double snapshot_s) const;

    Scenario scenario_;
    LocalServer server_{"traffic service stand-in"};

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<ScriptedAnswer>> scripted_;
    std::map<std::string, ScriptedAnswer> standing_;
    bool outOfService_ = false;
    std::vector<ReceivedRequest> received_;
    std::set<std::string> sessions_;
    std::function<double()> now_s_;
    // The scenario's clock: set by start(), or by the first login (countScenarioFromFirstLogin).
    std::atomic<double> start_s_{0.0};
    // The periodic flights' clock moved on from the epoch's (gf_periodicClockShift_s).
    std::atomic<double> periodicShift_s_{0.0};
    bool fromFirstLogin_ = false;
    bool loginSeen_ = false;
    std::optional<ReplayDay> replay_;  // set before start, read by the server's threads
    std::function<void(const ReceivedRequest&, const std::string&)> observer_;
    std::function<void(const std::vector<ReplayRecord>&)> servedSink_;  // set before start
    int rrl_ms_ = 2000;
    int wrrl_ms_ = 2000;
    std::string acceptedKey_;
    int sessionCounter_ = 0;
};

}  // namespace standin
