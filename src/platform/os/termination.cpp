#include "platform/os/termination.h"

#ifndef _WIN32

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace platform {

void gf_routeTerminationSignals(std::function<bool()> onRequest) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // inherited by every thread started later
    // Detached: it waits in sigwait for the life of the process.
    std::thread([signals, onRequest = std::move(onRequest)] {
        bool asked = false;
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0) continue;
            if (asked || !onRequest()) std::_Exit(128 + signal);
            asked = true;
        }
    }).detach();
}

}  // namespace platform

#endif
