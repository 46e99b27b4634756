/*
 * Answers HTTP GET requests with download files held in memory or read from a folder, and builds a
 * small sample release to serve. The constructor installs the one handler. It notes the path, lets
 * answerFor() choose the answer, waits out any stall, tells the observer and then sends the body
 * whole or cut short. Answers, folder, observer and request list share one mutex, because handlers
 * run on the server's threads while the owner changes them. The sample functions build their
 * contents in code, and gf_addSampleRelease() places them under the paths.
 */
#include "update_standin.h"

#include <fstream>
#include <random>
#include <sstream>

#include <fmt/format.h>
#include <httplib.h>

#include "catalogue/dbase_scrambler.h"
#include "platform/zip/zip_archive.h"

namespace standin {

namespace {

constexpr const char* kNotFoundPage = "<html><head><title>404 Not Found</title></head>\r\n"
                                      "<body><h1>Not Found</h1></body></html>\r\n";

std::string lf_contentType(const std::string& path) {
    if (path.ends_with(".zip")) return "application/zip";
    if (path.ends_with(".xml")) return "application/xml";
    if (path.ends_with(".json")) return "application/json";
    return "text/plain";
}

bool lf_readFile(const std::filesystem::path& file, std::string& out) {
    // Binary mode keeps the bytes as they are on disk, so line ends and zip contents are not
    // altered. When the file cannot be opened, out stays untouched.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

}  // namespace

UpdateStandIn::UpdateStandIn() {
    server_.http().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        // The captured path has no leading slash, so answers are keyed like
        // "downloads/dbase/version.json".
        const std::string path = req.matches[1];
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(path);
        }
        DownloadAnswer answer = answerFor(path);
        // The answer was chosen before the wait, so a set() during the stall only reaches later
        // requests. A wait that returns false ends in a 503 which the observer never hears of,
        // though the path is already in requests_.
        if (answer.stall.count() > 0 && !server_.waitOrStopped(answer.stall)) {
            res.status = 503;
            return;
        }
        std::function<void(const std::string&, int, std::size_t)> observer;
        {
            std::lock_guard lock(mutex_);
            // Copied so that the call runs without the mutex: a slow observer then holds up
            // neither other requests nor set().
            observer = observer_;
        }
        if (observer) observer(path, answer.status, answer.body.size());
        res.status = answer.status;
        const std::string type = answer.status == 200 ? lf_contentType(path) : "text/html";
        if (answer.cutAfter >= answer.body.size()) {
            res.set_content(answer.body, type);
            return;
        }
        // A cut answer still announces the full body size. With a body of 1000 bytes and cutAfter
        // 300, the first call sends 300 bytes and returns true; the next comes with offset 300 and
        // returns false, so the client is left 700 bytes short. The lambda holds its own copy of
        // head because answer is gone by the time it runs.
        const std::string head = answer.body.substr(0, answer.cutAfter);
        res.set_content_provider(answer.body.size(), type,
                                 [head](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset < head.size()) sink.write(head.data() + offset, head.size() - offset);
                                     return offset < head.size();  // false: the connection is closed
                                 });
    });
}

// The handler uses this object's members, so the server is stopped before they are destroyed.
// After an explicit stop() this is a second call.
UpdateStandIn::~UpdateStandIn() { stop(); }

int UpdateStandIn::start(int port) { return server_.start(port); }

void UpdateStandIn::stop() { server_.stop(); }

void UpdateStandIn::set(const std::string& path, DownloadAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void UpdateStandIn::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    answers_.erase(path);
}

void UpdateStandIn::serveFolder(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
}

// Returns a copy in the order the handler noted the paths, with repeats and unanswered paths
// included.
std::vector<std::string> UpdateStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void UpdateStandIn::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void UpdateStandIn::setObserver(std::function<void(const std::string&, int, std::size_t)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

DownloadAnswer UpdateStandIn::answerFor(const std::string& path) const {
    std::filesystem::path root;
    {
        std::lock_guard lock(mutex_);
        // An answer set for the path wins over a file of the same path in the folder; remove()
        // uncovers that file again.
        if (const auto it = answers_.find(path); it != answers_.end()) return it->second;
        root = root_;
    }
    DownloadAnswer answer;
    // Normalising folds inner steps first: "a/../b" becomes "b", while "a/../../b" becomes "../b"
    // and gets the 404 page.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    const bool inside = !relative.empty() && relative.is_relative() && *relative.begin() != "..";
    if (!root.empty() && inside && std::filesystem::is_regular_file(root / relative) &&
        lf_readFile(root / relative, answer.body))
        return answer;
    return {404, kNotFoundPage};
}

// Each type in the class lists also stands in the aircraft list, and the one registration uses a
// listed airline and type; keep them consistent when editing.
std::string gf_sampleDbaseSource() {
    return "<?xml version=\"1.0\"?>\r\n"
           "<aircrafts>\r\n\t<aircraft types=\"A320,B738,B744,C56X,EC35,F16\" />\r\n</aircrafts>\r\n"
           "<high_performance>\r\n\t<hpf types=\"F16\" />\r\n</high_performance>\r\n"
           "<heavy>\r\n\t<hvy types=\"B744\" />\r\n</heavy>\r\n"
           "<large>\r\n\t<lar types=\"A320,B738\" />\r\n</large>\r\n"
           "<buzjet>\r\n\t<bzj types=\"C56X\" />\r\n</buzjet>\r\n"
           "<rotorcraft>\r\n\t<rot types=\"EC35\" />\r\n</rotorcraft>\r\n"
           "<cargo_types>\r\n\t<cargo_type types=\"B744\" />\r\n</cargo_types>\r\n"
           "<ICAO_airlines>\r\n\t<ICAO codes=\"KLM,DLH\" />\r\n</ICAO_airlines>\r\n"
           "<cargo_operators>\r\n\t<ICAO codes=\"CLX\" />\r\n</cargo_operators>\r\n"
           "<publishers>\r\n\t<pub names=\"PubA,puba-\" />\r\n</publishers>\r\n"
           "<dbase>\r\n\t<db reg=\"PH-BXA\" airl=\"KLM\" type=\"B738\" opr=\"\" />\r\n</dbase>\r\n";
}

std::string gf_sampleDbaseXml() {
    std::mt19937 engine(29);  // the same file on every call
    return catalogue::gf_scrambleDbaseSourceText(gf_sampleDbaseSource(), engine);
}

std::string gf_sampleAigRegcodesXml() {
    return "<?xml version=\"1.0\"?>\r\n"
           "<AIG-regcodes>\r\n\t<livery title=\"AIG Boeing 737-800 KLM\" reg=\"PH-BX\" />\r\n</AIG-regcodes>\r\n";
}

std::string gf_sampleParkingFile(const std::string& icao) {
    return fmt::format("<?xml version=\"1.0\"?>\n<airport icao=\"{}\">\n\t<stand id=\"A1\" />\n</airport>", icao);
}

// The three airports are also listed in the two MSFS_archive documents of gf_addSampleRelease(),
// so change them together.
std::string gf_sampleArchiveZip() {
    platform::ZipBuilder zip;
    zip.addFolder("archive/");
    zip.addFile("archive/stock/EGLL.xml", gf_sampleParkingFile("EGLL"));
    zip.addFile("archive/simaddon/EHAM.xml", gf_sampleParkingFile("EHAM"));
    zip.addFile("archive/thirdparty/PubA/KJFK.xml", gf_sampleParkingFile("KJFK"));
    zip.addFile("archive/readme.txt", "The parking files of the archive.");
    return zip.bytes();
}

std::string gf_sampleInstallerZip() {
    platform::ZipBuilder zip;
    std::string program(600 * 1024, '\0');  // crosses a 512 KiB chunk boundary
    // The i / 1024 term makes neighbouring KiB blocks differ: block 0 begins with 0, block 1 with
    // 1. Without it the pattern would repeat every 256 bytes.
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7 + i / 1024);
    zip.addFile("setup.exe", std::move(program));
    return zip.bytes();
}

void gf_addSampleRelease(UpdateStandIn& server, const SampleRelease& release) {
    // An empty version text adds no version.json for that part. The data files are added
    // regardless; only the installer depends on its version, which is part of its file name.
    const auto version = [&](const std::string& path, const std::string& text) {
        if (!text.empty()) server.setFile(path, text + "\r\n");
    };
    version("downloads/release/version.json", release.program);
    version("downloads/dbase/version.json", release.dbase);
    version("downloads/aig/version.json", release.aig);
    version("downloads/archive/msfs/version.json", release.archive);
    server.setFile("downloads/dbase/dbase.xml", gf_sampleDbaseXml());
    server.setFile("downloads/aig/AIG-regcodes.xml", gf_sampleAigRegcodesXml());
    server.setFile("downloads/archive/msfs/archive.zip", gf_sampleArchiveZip());
    server.setFile("downloads/docs/MSFS_archive.txt", "EGLL stock\r\nEHAM simaddon\r\nKJFK PubA\r\n");
    server.setFile("downloads/docs/MSFS_archive.csv", "icao;source\r\nEGLL;stock\r\nEHAM;simaddon\r\nKJFK;PubA\r\n");
    if (!release.program.empty())
        server.setFile(fmt::format("downloads/release/setup_Vurn_v{}.zip", release.program), gf_sampleInstallerZip());
}

}  // namespace standin
