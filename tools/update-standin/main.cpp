// update-standin [--port N] [--root DIR] [--archive DIR] [--release X.Y.Z] [--log FILE]
// Serves the download server's paths on 127.0.0.1 until it is ended; prints the port.
// With --root, the files below DIR (e.g. DIR/downloads/dbase/version.json); otherwise a
// sample release whose program version is --release (default 9.0.1) and whose data sets
// are all 1.0.0. With --archive, archive.zip is made of the folders and files below that
// DIR (entry names relative to it, e.g. archive/stock/EGLL.xml). With --log, one line per
// request: the path, the status and the size.
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "platform/os/termination.h"
#include "platform/zip/zip_archive.h"
#include "update_standin.h"

namespace {

// Set when a termination request arrives.
std::mutex g_stopMutex;
std::condition_variable g_stopped;
bool g_stop = false;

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
        std::cerr << "update-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
