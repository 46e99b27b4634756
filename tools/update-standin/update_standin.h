#pragma once
// A stand-in of the maker's download server on 127.0.0.1: GET of any path answered from a
// table of path -> answer, or from a folder of files. Tests script failures (an error status
// with an HTML page, a body cut off mid-way, a stalled answer) and read back every path asked.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "local_server.h"

namespace httplib {
class Server;
}

namespace standin {

struct DownloadAnswer {
    int status = 200;
    std::string body;
    // Announces the whole body but closes the connection after this many bytes.
    std::size_t cutAfter = static_cast<std::size_t>(-1);
    std::chrono::milliseconds stall{0};  // answers this late (at once when the server stops)
};

class UpdateStandIn {
public:
    UpdateStandIn();
    ~UpdateStandIn();
    UpdateStandIn(const UpdateStandIn&) = delete;
    UpdateStandIn& operator=(const UpdateStandIn&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one) and answers on a thread of its own.
    int start(int port = 0);
    void stop();
    int port() const { return server_.port(); }
    std::string baseUrl() const { return server_.baseUrl(); }

    // Paths as the client names them, e.g. "downloads/dbase/version.json".
    void set(const std::string& path, DownloadAnswer answer);
    void setFile(const std::string& path, std::string body) { set(path, {200, std::move(body)}); }
    void remove(const std::string& path);
    // Paths not in the table are looked up as files below this folder (empty: none).
    void serveFolder(std::filesystem::path root);

    // Every path asked for, in order.
    std::vector<std::string> requests() const;
    void clearRequests();
    // Called with every path and the status of its answer (on the server's threads).
    void setObserver(std::function<void(const std::string& path, int status, std::size_t bytes)> observer);

private:
    DownloadAnswer answerFor(const std::string& path) const;

    LocalServer server_{"update stand-in"};

    mutable std::mutex mutex_;
    std::map<std::string, DownloadAnswer> answers_;
    std::filesystem::path root_;
    std::vector<std::string> requests_;
    std::function<void(const std::string&, int, std::size_t)> observer_;
};

// Version texts of a sample release; empty: that version document is not served.
struct SampleRelease {
    std::string program = "9.0.1";
    std::string dbase = "1.0.0";
    std::string aig = "1.0.0";
    std::string archive = "1.0.0";
};

// Fills the server with a complete sample: the four version documents (CRLF line ends),
// a small dbase.xml with every required section, AIG-regcodes.xml, archive.zip with one parking
// file of each source (and a folder entry and a readme), the two archive documents, and the
// installer archive of the program version holding setup.exe.
void gf_addSampleRelease(UpdateStandIn& server, const SampleRelease& release);

// The sample's files, for tests that compare what was installed.
// dbase.xml: every required section, publishers and one registration, stored scrambled.
std::string gf_sampleDbaseXml();
// Its readable source, for tests that serve variants of it (gf_scrambleDbaseSourceText).
std::string gf_sampleDbaseSource();
std::string gf_sampleAigRegcodesXml();
std::string gf_sampleParkingFile(const std::string& icao);
std::string gf_sampleArchiveZip();
std::string gf_sampleInstallerZip();

}  // namespace standin
