// libFuzzer target: a learned parking file's bytes through the reader that merges it over the
// stands of the demo's Schiphol parking file, with the demo's aircraft database loaded (an
// option's registration is looked up in it). A file the reader does not read whole leaves
// the stands as they were. A file read whole is then saved as the save does, its hand-made
// parts (comments, processing instructions, a document type, the declaration, unknown
// elements) carried over: the file so saved keeps all of them at the next save, and is written
// in the encoding, with the byte order mark and the line ends, that it was read in.
// Seeds: learned_file.seeds and seeds/learned_file/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "airports/learned_file_layout.h"
#include "airports/learned_hand_edits.h"
#include "airports/learned_merge.h"
#include "airports/park_airport.h"
#include "airports/park_airport_services.h"
#include "airports/parking_file.h"
#include "airports/parking_file_reader.h"
#include "airports/stand_list.h"
#include "catalogue_data.h"
#include "fuzz_support.h"

namespace {

airports::StandList g_parkingStands;

void lf_readParkingStands() {
    pugi::xml_document document;
    const std::filesystem::path file = std::filesystem::path(VURN_SOURCE_DIR) / "demo" / "work" / "airports" / "archive" /
                                       "stock" / "EHAM.xml";
    if (document.load_file(file.c_str())) airports::lf_readParkPositions(document, g_parkingStands);
}

bool lf_sameIds(const airports::StandList& a, const airports::StandList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].options.size() != b[i].options.size()) return false;
    return true;
}

std::size_t lf_countComments(const pugi::xml_node& node) {
    std::size_t count = 0;
    for (const pugi::xml_node child : node.children())
        count += child.type() == pugi::node_comment ? 1 : lf_countComments(child);
    return count;
}

// The saved document's bytes read again keep the mark and the line ends of the file it was read
// from, and written in the layout found in them they are the same bytes: the next save keeps it.
void lf_checkLayout(const pugi::xml_document& saved, const airports::LearnedFileLayout& layout) {
    const std::string bytes = airports::gf_learnedFileBytes(saved, layout);
    pugi::xml_document again;
    const pugi::xml_parse_result read = again.load_buffer(bytes.data(), bytes.size(), airports::kLearnedFileParseFlags);
    if (!read) std::abort();
    const airports::LearnedFileLayout found = airports::gf_learnedFileLayout(bytes, read.encoding);
    if (found.byteOrderMark != layout.byteOrderMark || found.crLf != layout.crLf) std::abort();
    if (airports::gf_learnedFileBytes(saved, found) != bytes) std::abort();
}

// The stands saved twice, as the save writes them: the hand-made parts carried into the first
// file all have their place in the second.
void lf_saveTwice(const pugi::xml_document& asRead, const airports::StandList& stands,
                  const airports::LearnedFileLayout& layout) {
    airports::AirportParkingFile file;
    file.icao = "EHAM";
    file.publisher = "stock";
    file.stands.assign(stands.begin(), stands.end());
    pugi::xml_document first;
    pugi::xml_document second;
    if (!airports::gf_buildApfDocument(file, true, first) || !airports::gf_buildApfDocument(file, true, second)) return;
    (void)airports::gf_carryOverHandEdits(asRead, first);
    if (!airports::gf_carryOverHandEdits(first, second).empty()) std::abort();
    if (lf_countComments(second) != lf_countComments(first)) std::abort();
    lf_checkLayout(second, layout);
}

}  // namespace

// Read before the first input, so that no input's coverage holds the reading (whose path is
// the clone's, of any length) and a run from a fixed seed repeats itself in any clone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::loadAircraftDatabase();
    lf_readParkingStands();
    airports::ParkAirportServices services;
    services.setQueryRange = [](std::int32_t) {};
    services.computeQueryRange = [] {};
    services.setParkAirportElevation = [](double) {};
    airports::gf_setParkAirportServices(std::move(services));
    airports::g_parkAirportCode = "EHAM";
    airports::g_parkAirportName = "Amsterdam Airport Schiphol";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Loaded from memory: a file that does not parse is only kept aside by the reader of the
    // file, and the file system would cost most of each run.
    pugi::xml_document document;
    const pugi::xml_parse_result read = document.load_buffer(data, size, airports::kLearnedFileParseFlags);
    if (!read) return 0;
    airports::StandList stands;
    stands.assign(std::vector<airports::Stand>(g_parkingStands.begin(), g_parkingStands.end()));
    bool handmade = false;
    const bool whole = airports::gf_readLearnedDocument(document, "EHAM.xml", stands, handmade);
    // Not read whole: the stands stay as the parking file has them (and the file is never saved over).
    if (!whole && (handmade || !lf_sameIds(stands, g_parkingStands))) std::abort();
    if (whole)
        lf_saveTwice(document, stands,
                     airports::gf_learnedFileLayout(fuzzsupport::asText(data, size), read.encoding));
    return 0;
}
