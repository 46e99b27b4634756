// rt-standin [--port N] [--scenario FILE] [--key KEY] [--log FILE]
// Serves the traffic service's paths on 127.0.0.1 until it is ended; prints the port.
// With --log, one line per request: the time, the path, the form fields (the key left
// out) and the answer's status and size.
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/os/calendar.h"
#include "platform/os/termination.h"
#include "rt_standin.h"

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

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scenarioPath = std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json";
    std::string key;
    std::string logPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        else if (option == "--scenario") scenarioPath = argv[i + 1];
        else if (option == "--key") key = argv[i + 1];
        else if (option == "--log") logPath = argv[i + 1];
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }
    try {
        std::ofstream log;  // outlives the server, whose threads write it
        std::mutex logMutex;
        standin::RtStandIn server(standin::gf_loadScenario(scenarioPath));
        server.setAcceptedKey(key);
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
        {
            std::unique_lock lock(g_stopMutex);
            g_stopped.wait(lock, [] { return g_stop; });
        }
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "rt-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
