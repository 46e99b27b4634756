#include "airports/learned_save.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <pugixml.hpp>

#include "airports/learned_file_layout.h"
#include "airports/learned_hand_edits.h"
#include "airports/park_airport.h"
#include "airports/parking_file.h"
#include "airports/parking_folders.h"
#include "airports/parking_lookup.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/time_text.h"

namespace airports {

namespace {

AirportParkingFile lf_learnedRecord() {
    AirportParkingFile file;
    file.icao = g_parkAirportCode;
    file.airportName = g_parkAirportName;
    file.altitude = g_parkAirportAltitude;
    file.publisher = g_parkAirportPublisher;
    file.handmade = g_parkAirportHandmade;
    file.qfReal = 0;
    file.qfSoft = 0;
    return file;
}

// The stands the learned file needs. Of an airport that is not handmade, the options that
// were not learned (those of the parking file and the fake ones) leave the stands for good.
void lf_chooseStands(AirportParkingFile& file) {
    if (file.handmade) {
        for (const Stand& stand : g_stands) file.stands.push_back(stand);
        const QualityFactors quality = gf_standStatistics();
        file.qfReal = quality.real;
        file.qfSoft = quality.soft;
        return;
    }
    for (Stand& stand : g_stands) {
        std::erase_if(stand.options, [](const StandOption& o) { return !o.open; });
        if (stand.manual || !stand.options.empty() || stand.radiusChanged || stand.cargoChanged)
            file.stands.push_back(stand);
    }
}

// Where the loader reads the learned twin of the park airport's parking file; by publisher
// only when the parking file is not known.
std::filesystem::path lf_learnedPath() {
    const std::filesystem::path byPublisher =
        lf_learnedFolderOfPublisher(g_parkAirportPublisher) / gf_apfXmlName(g_parkAirportCode);
    if (g_parkAirportFilePath.empty()) return byPublisher;
    const std::filesystem::path twin = lf_learnedApfPath(g_parkAirportFilePath);
    if (twin.lexically_normal() != byPublisher.lexically_normal()) {
        core::g_logger.logf("learned data of {} goes beside its parking file to \"{}\" (publisher \"{}\")",
                            g_parkAirportCode, twin.string(), g_parkAirportPublisher);
    }
    return twin;
}

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> lf_fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// What the user added by hand to the file as it lies on disk (comments, processing
// instructions, a document type, the XML declaration as written, elements and attributes the
// program does not know) goes into the new document in its place, and the file's encoding,
// byte order mark and line ends into the layout it is written in. What has no place there is
// named in the log and on the status line before the file is written over. nullopt when the file
// is there but cannot be read: writing over it would lose all of it.
std::optional<LearnedFileLayout> lf_keepHandEdits(pugi::xml_document& written, const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return LearnedFileLayout{};
    const std::optional<std::string> bytes = lf_fileBytes(path);
    pugi::xml_document asRead;
    pugi::xml_parse_result read;
    if (bytes) read = asRead.load_buffer(bytes->data(), bytes->size(), kLearnedFileParseFlags);
    if (!bytes || !read) {
        core::g_mainWindow.setStatusLine(
            fmt::format("{} learned data of {} not saved: \"{}\" could not be read again and is kept as it is",
                        core::gf_nowText(), g_parkAirportCode, path.string()),
            true);
        return std::nullopt;
    }
    const std::vector<std::string> notKept = gf_carryOverHandEdits(asRead, written);
    if (!notKept.empty()) {
        core::g_mainWindow.setStatusLine(
            fmt::format("{} \"{}\": {} part{} added by hand not kept (inside a stand or setting no longer saved): {}",
                        core::gf_nowText(), path.string(), notKept.size(), notKept.size() == 1 ? "" : "s",
                        fmt::join(notKept, ", ")),
            true);
    }
    return gf_learnedFileLayout(*bytes, read.encoding);
}

bool lf_write(const AirportParkingFile& file, const std::filesystem::path& path) {
    try {
        pugi::xml_document document;
        if (!gf_buildApfDocument(file, true, document)) return false;
        const std::optional<LearnedFileLayout> layout = lf_keepHandEdits(document, path);
        if (!layout) return false;
        std::filesystem::create_directories(path.parent_path());
        return core::gf_saveFileWhole(gf_learnedFileBytes(document, *layout), path);
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("saving \"{}\": {}", path.string(), e.what());
        return false;
    }
}

}  // namespace

std::filesystem::path lf_learnedFolderOfPublisher(const std::string& publisher) {
    const std::filesystem::path learned = g_airportsFolder / g_learnedFolderName;
    if (publisher == "stock") return learned / core::g_stockFolderName;
    if (publisher == "simaddon") return learned / core::g_simaddonFolderName;
    std::filesystem::path folder = learned / core::g_thirdpartyFolderName;
    if (const std::string name = lf_publisherFolderName(publisher); !name.empty()) folder /= name;
    return folder;
}

void gf_saveLearnedApf() {
    if (g_parkAirportLearnedUnreadable) {
        // The file holds more than this visit read from it: writing would lose the rest.
        core::g_mainWindow.setStatusLine(
            fmt::format("{} learned data of {} not saved: \"{}\" could not be read whole and is kept as it is",
                        core::gf_nowText(), g_parkAirportCode, lf_learnedPath().string()),
            true);
        g_parkAirportUpdateCount.store(0);
        g_parkAirportSettingsChanged.store(false);
        return;
    }
    AirportParkingFile file = lf_learnedRecord();
    lf_chooseStands(file);
    const std::filesystem::path path = lf_learnedPath();
    const std::int32_t updates = g_parkAirportUpdateCount.load();
    if (lf_write(file, path)) {
        core::g_mainWindow.setStatusLine(
            fmt::format("{}{} \"{}\" saved with {} update{} {}", core::gf_nowText(), file.handmade ? " handmade" : "",
                        path.string(), updates, updates == 1 || updates < 0 ? "" : "s",
                        g_parkAirportSettingsChanged.load() ? "and one or more parameter changes" : ""),
            true);
    } else {
        core::g_mainWindow.setStatusLine(
            fmt::format("{} saving \"{}\" did not succeed", core::gf_nowText(), path.string()), true);
    }
    g_parkAirportUpdateCount.store(0);
    g_parkAirportSettingsChanged.store(false);
}

}  // namespace airports
