// update-standin [--port N] [--root DIR] [--release X.Y.Z] [--log FILE]
// Serves the download server's paths on 127.0.0.1 until it is ended; prints the port.
// With --root, the files below DIR (e.g. DIR/downloads/dbase/version.json); otherwise a
// sample release whose program version is --release (default 9.0.1) and whose data sets
// are all 1.0.0. With --log, one line per request: the path, the status and the size.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "update_standin.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string root;
    std::string logPath;
    standin::SampleRelease release;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        else if (option == "--root") root = argv[i + 1];
        else if (option == "--release") release.program = argv[i + 1];
        else if (option == "--log") logPath = argv[i + 1];
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }
    try {
        std::ofstream log;  // outlives the server, whose threads write it
        std::mutex logMutex;
        standin::UpdateStandIn server;
        if (root.empty()) standin::gf_addSampleRelease(server, release);
        else server.serveFolder(root);
        if (!logPath.empty()) {
            log.open(logPath, std::ios::app);
            if (!log) throw std::runtime_error("cannot write " + logPath);
            server.setObserver([&](const std::string& path, int status, std::size_t bytes) {
                std::lock_guard lock(logMutex);
                log << fmt::format("{} -> status {}, {} bytes", path, status, bytes) << std::endl;
            });
        }
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // Blocked before the server thread starts (it inherits the mask), so the signals
        // arrive only inside sigsuspend and none is lost.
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
        std::cerr << "update-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
