#pragma once
// Parking files for add-on airports: each airport of a scenery file is linked to an archived
// parking file of its publisher when there is one (airports/my_simaddon or my_thirdparty
// /<ident>.txt holding the archived file's path), and a parking file is generated from its
// stands (<ident>.xml beside it) when it has none or more stands than the archived one.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "airports/parking_file.h"

namespace airports {

// Links made and generated files written; the scan resets it when it starts.
extern std::atomic<std::int32_t> g_linkedOrGeneratedCount;

// The files the running scan wrote, so that it can remove the others when it completes.
class ScanWrittenFiles {
public:
    void clear();
    void add(const std::filesystem::path& file);
    bool holds(const std::filesystem::path& file) const;

private:
    mutable std::mutex mutex_;
    std::set<std::filesystem::path> files_;
};
extern ScanWrittenFiles g_scanWrittenFiles;

// Held from linking to writing: the files of one ident are written by one task at a time.
// Which of two scenery files of the same ident leaves its files still depends on which task
// ends last; the scan's output is the same for any worker count only without such pairs.
std::unique_lock<std::mutex> lf_lockAirportIdent(std::string_view ident);

// Fills bglPath, publisher, manufacturer and creator; archivedCount := the archived file's
// num_parkpos (0 when not linked). True when linked. File-system errors of the status
// queries are thrown.
bool lf_linkAirport(AirportParkingFile& file, std::int32_t& archivedCount, std::string_view pathText);
std::optional<std::filesystem::path> lf_linkSimaddonAirport(const AirportParkingFile& file);
std::optional<std::filesystem::path> lf_linkThirdpartyAirport(const std::string& publisher,
                                                              const AirportParkingFile& file);
// airports/archive/simaddon/<ident>.xml when it exists.
std::optional<std::filesystem::path> lf_checkAirportFolder(std::string_view ident);

// Gives, in each group of same-named stands, the plain name to the largest radius and the
// letters a to f to the others by decreasing radius (equal radii keep their order).
void lf_sortParkingPositions(AirportParkingFile& file);

// Writes <my folder>/<ident>.xml of the stands sorted by name; nothing without stands.
// helipadCounter: one more than the helipads read.
void lf_writeGeneratedApf(AirportParkingFile& file, std::int32_t helipadCounter);

}  // namespace airports
