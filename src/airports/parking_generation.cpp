/*
 * Links an add-on airport to an archived parking file of its publisher, and writes a parking file
 * from the airport's own stands. lf_linkAirport has to run before lf_writeGeneratedApf, because it
 * stores the publisher that decides the output folder; lf_sortParkingPositions belongs between
 * them, since it changes the ids the writer sorts by. Successful links and files are noted in
 * g_scanWrittenFiles and counted in g_linkedOrGeneratedCount. Scan tasks share both, hence the
 * mutex in one and the atomic in the other.
 */
#include "airports/parking_generation.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <fmt/format.h>

#include "airports/addon_publisher.h"
#include "airports/airport_list.h"
#include "airports/airport_scan_report.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_folders.h"
#include "airports/parking_lookup.h"
#include "core/log.h"

namespace airports {

std::atomic<std::int32_t> g_linkedOrGeneratedCount{0};
ScanWrittenFiles g_scanWrittenFiles;

namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kSimaddon = "simaddon";
constexpr std::array<std::string_view, 6> kLetters = {"a", "b", "c", "d", "e", "f"};

std::filesystem::path archiveSimaddonFolder() { return g_archiveFolder / core::g_simaddonFolderName; }

// Writes the link file; false (reported) when it cannot be written.
bool writeLinkFile(const std::filesystem::path& folder, std::string_view ident,
                   const std::filesystem::path& archived) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / gf_apfLinkName(ident);
    {
        std::ofstream out(link, std::ios::binary | std::ios::trunc);
        // The path goes on the first line, the one lf_readApfLink reads back.
        out << archived.string() << '\n';
        if (!out) {
            lf_addAirportScanMessage(fmt::format("{}Linking {} did not succeed", core::g_errorPrefix, link.string()));
            return false;
        }
    }
    // Noted only after a successful write, so that holds() answers true for links this scan really
    // made.
    g_scanWrittenFiles.add(link);
    return true;
}

// One stand of a group while it is renamed: the temporary name ties the record to its stand after
// the records have been sorted by radius.
struct Relettering {
    std::string finalName;
    std::string temporaryName;
    double radius_m = 0.0;
};

// For base "A1" the members are "A1" and "A1a" to "A1f"; "A12", "A1g" and "A1ab" are not.
bool isGroupMember(const std::string& name, const std::string& base) {
    if (name == base) return true;
    if (name.size() != base.size() + 1 || name.compare(0, base.size(), base) != 0) return false;
    return name.back() >= 'a' && name.back() <= 'f';
}

}  // namespace

void ScanWrittenFiles::clear() {
    std::lock_guard lock(mutex_);
    files_.clear();
}

void ScanWrittenFiles::add(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    // Normalised so that two spellings of one path, such as "x/./y" and "x/y", count as the same
    // file. holds() must normalise in the same way or it would miss entries. The normalising works
    // on the text alone and does not touch the disk.
    files_.insert(file.lexically_normal());
}

bool ScanWrittenFiles::holds(const std::filesystem::path& file) const {
    std::lock_guard lock(mutex_);
    return files_.contains(file.lexically_normal());
}

// An ident always hashes to the same one of 64 mutexes, so tasks on the same ident exclude each
// other. Different idents can share a mutex and then merely wait. For that reason a thread must
// not ask for a second ident while it holds a lock: it could be the mutex it already owns.
std::unique_lock<std::mutex> lf_lockAirportIdent(std::string_view ident) {
    static std::array<std::mutex, 64> stripes;
    return std::unique_lock(stripes[Fnv1aHash{}(ident) % stripes.size()]);
}

std::optional<std::filesystem::path> lf_checkAirportFolder(std::string_view ident) {
    const std::filesystem::path folder = archiveSimaddonFolder();
    if (!std::filesystem::exists(folder)) {
        lf_addAirportScanMessage(fmt::format("\n{} folder does not exist\n", folder.string()));
        return std::nullopt;
    }
    const std::filesystem::path archived = folder / gf_apfXmlName(ident);
    if (!std::filesystem::exists(archived)) {
        lf_addAirportScanMessage(fmt::format("{} does not exist", archived.string()));
        return std::nullopt;
    }
    return archived;
}

std::optional<std::filesystem::path> lf_linkSimaddonAirport(const AirportParkingFile& file) {
    std::optional<std::filesystem::path> archived = lf_checkAirportFolder(file.icao);
    if (!archived || !writeLinkFile(g_mySimaddonFolder, file.icao, *archived)) return std::nullopt;
    lf_addAirportScanMessage(fmt::format("{} airport {} linked to {}", kSimaddon, file.icao, archived->string()));
    return archived;
}

std::optional<std::filesystem::path> lf_linkThirdpartyAirport(const std::string& publisher,
                                                              const AirportParkingFile& file) {
    // The publisher passes through lf_publisherFolderName, so a name such as "A/B" becomes the
    // single folder "A_B" and not two levels.
    const std::filesystem::path folder =
        g_archiveFolder / core::g_thirdpartyFolderName / lf_publisherFolderName(publisher);
    if (!std::filesystem::exists(folder)) {
        if (publisher != kUnknown)
            lf_addAirportScanMessage(fmt::format("\n{} folder does not exist\n", folder.string()));
        return std::nullopt;
    }
    const std::filesystem::path archived = folder / gf_apfXmlName(file.icao);
    if (!std::filesystem::exists(archived)) {
        lf_addAirportScanMessage(fmt::format("{} does not exist", archived.string()));
        return std::nullopt;
    }
    if (!writeLinkFile(g_myThirdpartyFolder, file.icao, archived)) return std::nullopt;
    lf_addAirportScanMessage(fmt::format("thirdparty {} linked to {}", file.icao, archived.string()));
    return archived;
}

bool lf_linkAirport(AirportParkingFile& file, std::int32_t& archivedCount, std::string_view pathText) {
    // Set first, so that each early return leaves 0 and the caller's comparison treats an unlinked
    // airport as having no archived stands.
    archivedCount = 0;
    file.bglPath = std::string(pathText);
    AddonPublisher found = gf_findAddonPublisher(pathText);
    file.publisher = std::move(found.publisher);
    file.manufacturer = std::move(found.manufacturer);
    file.creator = std::move(found.creator);
    // The fields filled above stay in the file although nothing is linked; gf_writeApf puts them
    // into the generated one.
    if (file.publisher == kUnknown) return false;
    const std::optional<std::filesystem::path> archived = file.publisher == kSimaddon
                                                              ? lf_linkSimaddonAirport(file)
                                                              : lf_linkThirdpartyAirport(file.publisher, file);
    if (!archived) return false;
    ++g_linkedOrGeneratedCount;
    archivedCount = gf_readNumParkpos(*archived);
    return true;
}

// Handles one group per pass, starting from the first stand still marked as lettered, until no
// mark is left. Take "A1" at 20 m, "A1a" at 30 m and "A1b" at 25 m: the 30 m stand becomes "A1",
// the 25 m one "A1a" and the 20 m one "A1b".
void lf_sortParkingPositions(AirportParkingFile& file) {
    for (;;) {
        const auto first = std::find_if(file.stands.begin(), file.stands.end(), [](const Stand& s) { return s.lettered; });
        if (first == file.stands.end()) return;
        // Cleared here as well as in the loop below. An id ending outside a to f is no member of
        // its own group, and with its mark left on, the outer loop would find it again forever.
        first->lettered = false;
        const std::string base = first->id.substr(0, first->id.size() - 1);
        std::vector<Relettering> group;
        for (Stand& stand : file.stands) {
            if (!isGroupMember(stand.id, base)) continue;
            stand.lettered = false;
            // Numbered names are unique within the group even when two stands came with the same
            // id, so each record finds exactly its own stand later.
            stand.id = fmt::format("tesab{}", group.size() + 1);
            group.push_back({.temporaryName = stand.id, .radius_m = stand.radius_nm * 1852.0});
        }
        std::stable_sort(group.begin(), group.end(),
                         [](const Relettering& a, const Relettering& b) { return a.radius_m > b.radius_m; });
        for (std::size_t i = 0; i < group.size(); ++i)
            group[i].finalName = i == 0 ? base : base + std::string(kLetters[std::min(i - 1, kLetters.size() - 1)]);
        for (Stand& stand : file.stands) {
            for (const Relettering& element : group) {
                if (stand.id == element.temporaryName) {
                    stand.id = element.finalName;
                    // Stops at the first match, so the stand's new name is not compared with the
                    // remaining temporary names.
                    break;
                }
            }
        }
    }
}

void lf_writeGeneratedApf(AirportParkingFile& file, std::int32_t helipadCounter) {
    if (file.stands.empty()) return;
    // Everything that is not simaddon goes to my_thirdparty, an unknown publisher included.
    const std::filesystem::path folder = file.publisher == kSimaddon ? g_mySimaddonFolder : g_myThirdpartyFolder;
    // The counter starts at 1: a value of 1 gives no helipad text, 2 gives "1 helipad" and 4 gives
    // "3 helipads".
    const std::int32_t helipads = helipadCounter - 1;
    const std::string helipadText =
        helipadCounter < 2 ? std::string{} : fmt::format(", of which {} helipad{}", helipads, helipads == 1 ? "" : "s");
    const std::filesystem::path name = gf_apfXmlName(file.icao);
    lf_addAirportScanMessage(fmt::format("Generated {}: {} position{}{}", name.string(), file.stands.size(),
                                         file.stands.size() > 1 ? "s" : "", helipadText));
    // Ids are compared as text, so "A10" comes before "A2".
    std::stable_sort(file.stands.begin(), file.stands.end(),
                     [](const Stand& a, const Stand& b) { return a.id < b.id; });
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    // Keeps the handmade mark and the Qf_ values out of a generated file.
    file.handmade = false;
    if (!gf_writeApf(file, path, false)) {
        lf_addAirportScanMessage(fmt::format("{}Generating {} did not succeed", core::g_errorPrefix, path.string()));
        return;
    }
    g_scanWrittenFiles.add(path);
    ++g_linkedOrGeneratedCount;
}

}  // namespace airports
