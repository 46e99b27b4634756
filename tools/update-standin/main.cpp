// update-standin [--port N] [--root DIR] [--archive DIR] [--release X.Y.Z] [--log FILE]
// Serves the download server's paths on 127.0.0.1 until it is ended; prints the port.
// With --root, the files below DIR (e.g. DIR/downloads/dbase/version.json); otherwise a
// sample release whose program version is --release (default 9.0.1) and whose data sets
// are all 1.0.0. With --archive, archive.zip is made of the folders and files below that
// DIR (entry names relative to it, e.g. archive/stock/EGLL.xml). With --log, one line per
// request: the path, the status and the size.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "platform/zip/zip_archive.h"
#include "update_standin.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

std::string zipOfFolder(const std::filesystem::path& folder) {
    platform::ZipBuilder zip;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());  // parents before what they hold
    for (const auto& path : entries) {
        const std::string name = path.lexically_relative(folder).generic_string();
        if (std::filesystem::is_directory(path)) {
            zip.addFolder(name + "/");
        } else {
            std::ifstream in(path, std::ios::binary);
            zip.addFile(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    return zip.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string root;
    std::string logPath;
    std::string archiveFolder;
    standin::SampleRelease release;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        else if (option == "--root") root = argv[i + 1];
        else if (option == "--release") release.program = argv[i + 1];
        else if (option == "--archive") archiveFolder = argv[i + 1];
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
        if (!archiveFolder.empty()) server.setFile("downloads/archive/msfs/archive.zip", zipOfFolder(archiveFolder));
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
