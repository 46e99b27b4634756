// rt-standin [--port N] [--scenario FILE] [--key KEY] [--log FILE]
//            [--refuse-key] [--error-page PATH] [--hang PATH] [--status PATH=CODE]
//            [--outage AFTER_S,LENGTH_S] [--from-login] [--replay CSV] [--served CSV]
// Serves the traffic service's paths on 127.0.0.1 until it is ended; prints the port.
// With --log, one line per request: the time, the path, the form fields (the key left
// out) and the answer's status and size. The failures a pilot may meet, on demand:
//   --refuse-key          every login is refused: {"status":401,"message":"License not valid"}
//   --error-page PATH     every request to PATH gets an HTML error page with HTTP 500
//   --hang PATH           every request to PATH is answered after 40 s
//   --status PATH=CODE    every request to PATH gets {"status":CODE}
//   --outage A,L          from A seconds after the start, the service is gone for L seconds
// --from-login counts the time of the scenario's "from_start" aircraft from the first login
// (the program's start) instead of from the stand-in's own start.
// With --replay, the live traffic is a recorded day (tools/rt-standin/replay.h tells the CSV
// format) starting at the stand-in's start, one record every 2 s per aircraft, instead of the
// scenario's aircraft; the scenario's airport, weather and parked aircraft stay.
// With --served, every live-traffic record served (of the scenario or of the replay) is written
// to the CSV file as it is served, in the replay's format, stamped with its time as served: the
// track the program was given, for the demo's trajectory check (and a day that replays again).
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/os/calendar.h"
#include "platform/os/termination.h"
#include "rt_standin.h"
#include "served_log.h"

namespace {

// Set when a termination request arrives.
std::mutex g_stopMutex;
std::condition_variable g_stopped;
bool g_stop = false;

std::string answerStatus(const std::string& body) {
    if (body.empty()) return "empty";
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object() || !answer.contains("status")) return "?";
    return answer["status"].dump();
}

std::string requestLine(const standin::ReceivedRequest& request, const std::string& body) {
    std::string fields;
    for (const auto& [name, value] : request.fields) {
        if (!fields.empty()) fields += '&';
        fields += name == "license" ? name + "=..." : name + '=' + value;
    }
    const std::time_t now = std::time(nullptr);
    const std::tm utc = platform::gf_utcCalendar(now);
    return fmt::format("{:02}:{:02}:{:02} {} {} -> status {}, {} bytes", utc.tm_hour, utc.tm_min, utc.tm_sec,
                       request.path, fields, answerStatus(body), body.size());
}

struct Failures {
    bool refuseKey = false;
    std::vector<std::pair<std::string, standin::ScriptedAnswer>> standing;  // path, answer
    int outageAfter_s = -1;
    int outageLength_s = 0;
};

// "PATH=CODE" as a standing answer with that JSON status; false when it is not so.
bool parseStatusOption(const std::string& value, Failures& failures) {
    const auto equals = value.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    standin::ScriptedAnswer answer;
    answer.status = std::atoi(value.c_str() + equals + 1);
    answer.message = fmt::format("status {} by request", answer.status);
    failures.standing.emplace_back(value.substr(0, equals), answer);
    return true;
}

bool parseOutageOption(const std::string& value, Failures& failures) {
    const auto comma = value.find(',');
    if (comma == std::string::npos) return false;
    failures.outageAfter_s = std::atoi(value.c_str());
    failures.outageLength_s = std::atoi(value.c_str() + comma + 1);
    return failures.outageAfter_s >= 0 && failures.outageLength_s > 0;
}

void applyFailures(standin::RtStandIn& server, const Failures& failures) {
    if (failures.refuseKey) server.answerAlways("/v4/auth", [] {
        standin::ScriptedAnswer refusal;
        refusal.status = 401;
        refusal.message = "License not valid";
        return refusal;
    }());
    for (const auto& [path, answer] : failures.standing) server.answerAlways(path, answer);
}

// Takes the service away and brings it back, on a thread of its own.
std::jthread startOutage(standin::RtStandIn& server, const Failures& failures) {
    if (failures.outageAfter_s < 0) return {};
    return std::jthread([&server, failures](std::stop_token stop) {
        const auto start = std::chrono::steady_clock::now();
        const auto from = start + std::chrono::seconds(failures.outageAfter_s);
        const auto until = from + std::chrono::seconds(failures.outageLength_s);
        bool out = false;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
            if (!out && std::chrono::steady_clock::now() >= from) {
                server.setOutOfService(out = true);
                std::cerr << "rt-standin: out of service for " << failures.outageLength_s << " s\n";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        server.setOutOfService(false);
        if (out) std::cerr << "rt-standin: back in service\n";
    });
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scenarioPath = std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json";
    std::string key;
    std::string logPath;
    std::string replayPath;
    std::string servedPath;
    Failures failures;
    bool fromLogin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--refuse-key") {
            failures.refuseKey = true;
            continue;
        }
        if (option == "--from-login") {
            fromLogin = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "option " << option << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        bool valid = true;
        if (option == "--port") port = std::atoi(value.c_str());
        else if (option == "--scenario") scenarioPath = value;
        else if (option == "--key") key = value;
        else if (option == "--log") logPath = value;
        else if (option == "--replay") replayPath = value;
        else if (option == "--served") servedPath = value;
        else if (option == "--error-page") failures.standing.emplace_back(value, standin::gf_errorPageAnswer(500));
        else if (option == "--hang") {
            standin::ScriptedAnswer late;
            late.delay = std::chrono::seconds(40);
            failures.standing.emplace_back(value, late);
        } else if (option == "--status") valid = parseStatusOption(value, failures);
        else if (option == "--outage") valid = parseOutageOption(value, failures);
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
        if (!valid) {
            std::cerr << "bad value for " << option << ": " << value << "\n";
            return 2;
        }
    }
    try {
        std::ofstream log;  // outlives the server, whose threads write it
        std::mutex logMutex;
        std::optional<standin::ServedRecordLog> served;  // outlives the server, whose threads write it
        standin::RtStandIn server(standin::gf_loadScenario(scenarioPath));
        server.setAcceptedKey(key);
        if (fromLogin) server.countScenarioFromFirstLogin();
        if (!replayPath.empty()) {
            standin::ReplayDay day = standin::gf_loadReplay(replayPath);
            std::cerr << fmt::format("rt-standin: replaying {} records of {} aircraft ({:.0f} s) from {}", day.records,
                                     day.tracks.size(), day.lastTime_s - day.firstTime_s, replayPath);
            if (day.rejected > 0) std::cerr << fmt::format("; {} lines rejected, first {}", day.rejected, day.firstRejection);
            std::cerr << "\n";
            server.setReplay(std::move(day));
        }
        if (!servedPath.empty()) {
            served.emplace(servedPath);
            server.setServedRecordSink(
                [&served](const std::vector<standin::ReplayRecord>& records) { served->write(records); });
        }
        applyFailures(server, failures);
        if (!logPath.empty()) {
            log.open(logPath, std::ios::app);
            if (!log) throw std::runtime_error("cannot write " + logPath);
            server.setObserver([&](const standin::ReceivedRequest& request, const std::string& body) {
                const std::string line = requestLine(request, body);
                std::lock_guard lock(logMutex);
                log << line << std::endl;
            });
        }
        // Routed before the server threads start, so they never take a request themselves.
        platform::gf_routeTerminationSignals([] {
            {
                std::lock_guard lock(g_stopMutex);
                g_stop = true;
            }
            g_stopped.notify_all();
            return true;
        });
        std::cout << server.start(port) << std::endl;
        std::jthread outage = startOutage(server, failures);
        {
            std::unique_lock lock(g_stopMutex);
            g_stopped.wait(lock, [] { return g_stop; });
        }
        outage = {};
        server.stop();
        if (served && served->leftOut() > 0)
            std::cerr << fmt::format("rt-standin: {} served record(s) not written to {}, as the replay could not read "
                                     "them back; the first: {}\n",
                                     served->leftOut(), servedPath, served->firstLeftOut());
    } catch (const std::exception& e) {
        std::cerr << "rt-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
