// rt-standin [--port N] [--scenario FILE] [--key KEY]
// Serves the traffic service's paths on 127.0.0.1 until it is ended; prints the port.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "rt_standin.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scenarioPath = std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json";
    std::string key;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        else if (option == "--scenario") scenarioPath = argv[i + 1];
        else if (option == "--key") key = argv[i + 1];
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }
    try {
        standin::RtStandIn server(standin::gf_loadScenario(scenarioPath));
        server.setAcceptedKey(key);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // Blocked before the server thread starts (it inherits the mask), so the signals
        // arrive only inside sigsuspend and none is lost between the test and the wait.
        sigset_t stopSignals, none;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
        std::cout << server.start(port) << std::endl;
        sigemptyset(&none);
        while (g_stop == 0) sigsuspend(&none);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "rt-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
