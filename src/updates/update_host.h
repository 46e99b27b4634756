#pragma once
// What the updates need of the rest of the program: the working folder, the download
// server's address, the status line, the publisher look-up and the run's end. The
// defaults reach the program's own services; tests replace single members.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"

namespace updates {

struct UpdateHost {
    // The program's folder, against which "input", "airports", "docs" and the downloads resolve.
    std::function<std::filesystem::path()> workFolder;
    // Scheme and host of the download server, e.g. "https://downloads.example"; a trailing "/" is fine.
    std::function<std::string()> serverBase;
    std::function<void(std::string_view text, bool alsoLog)> setStatusLine;
    // The publisher of an archive path; "unknown" when none matches.
    std::function<std::string(std::string_view path)> findPublisher;
    // True once the run ends: a download in progress gives up.
    std::function<bool()> cancelled;
    platform::HttpTimeouts versionTimeouts{std::chrono::seconds(10), std::chrono::seconds(30)};
    platform::HttpTimeouts downloadTimeouts = platform::kDownloadTimeouts;
};

// The process's one host; reset by gf_resetUpdateHost.
UpdateHost& gf_updateHost();
void gf_resetUpdateHost();

// The download server's address: the environment's VURN_UPDATE_HOST when set, else the maker's.
std::string gf_defaultUpdateServer();

// Held by every update operation, so that the start-up's daily checks and the window's
// "Check version" never run at the same time.
extern std::mutex g_updateMutex;

}  // namespace updates
