#pragma once
// The aircraft database, input/dbase.xml: valid ICAO types and their size categories,
// similar-type groups, ICAO airline codes, scenery publishers, wingspans and the records of
// single registrations. Read once by the start-up thread, then only read, without locks.
//
// The file has one top-level element per section and no enclosing root, e.g.
//   <aircrafts><aircraft types="<scrambled>,<scrambled>"/></aircrafts>
//   <dbase><db reg="<scrambled>" airl="<scrambled>" type="<scrambled>" opr="" cargo="false"/></dbase>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "catalogue/aircraft_types.h"

namespace catalogue {

using CodeSet = std::set<std::string, std::less<>>;

struct DbaseRegistrationRecord {
    std::string airline;   // 3 characters or empty
    std::string model;     // ICAO type or empty
    std::string operatorCode;  // 3 characters or empty
    bool cargo = false;
};

extern CodeSet g_validModels;
extern CodeSet g_heavyTypes;
extern CodeSet g_largeTypes;
extern CodeSet g_buzjetTypes;
extern CodeSet g_highPerfTypes;
extern CodeSet g_rotorcraftTypes;
extern CodeSet g_cargoTypes;
extern CodeSet g_icaoAirlines;
extern CodeSet g_cargoOperators;
extern std::vector<std::vector<std::string>> g_similarGroups;      // each sorted
extern std::vector<std::vector<std::string>> g_publisherPatterns;  // name, then patterns
extern std::map<std::string, double, std::less<>> g_wingspans;     // type -> half span, nm
extern double g_maxHalfSpan;                                       // nm
extern std::array<double, kAircraftCategoryCount> g_categoryHalfSpans;  // nm
extern std::unordered_map<std::string, DbaseRegistrationRecord> g_dbaseRegistrations;

inline constexpr std::string_view kDbaseFileName = "dbase.xml";

// Reads the input folder's dbase.xml.
bool gf_readDbase();
// Reads the given file (the reader behind gf_readDbase). Throws nwk::UserErrorException 60
// when the file does not load and 61 when a required section is missing or empty.
bool gf_readDbaseFile(const std::filesystem::path& path);
// Whether the file would pass gf_readDbaseFile: loads it and reads its required sections into
// tables of its own, leaving those above as they are (a downloaded file is checked this way
// before it replaces the installed one). Throws as gf_readDbaseFile does, 60 or 61.
void gf_checkDbaseFile(const std::filesystem::path& path);
// Empties every table above (a fresh read and tests start from nothing).
void gf_clearDbase();

// Finds the record of a registration, also when the query lacks the '-' after its first
// one or two characters ("PHXBA" finds "PH-XBA").
std::optional<DbaseRegistrationRecord> gf_lookupRegistration(std::string_view registration);
bool gf_isKnownRegistration(std::string_view registration);
std::string gf_airlineOfRegistration(std::string_view registration);
std::string gf_modelOfRegistration(std::string_view registration);
std::string gf_operatorOfRegistration(std::string_view registration);

// The publisher of a scenery or archive path; "unknown" when no group matches.
std::string gf_findPublisher(std::string_view path);
// Whether the path contains a match of the case-insensitive pattern; false for an invalid one.
bool gf_matchPublisherPattern(std::string_view path, std::string_view pattern);

// The attribute's text; "" when the node or the attribute is missing.
std::string gf_xmlAttributeText(const pugi::xml_node& node, const char* name);
// The attribute's text read as a scrambled type code.
std::string lf_attributeText(const pugi::xml_node& node, const char* name);

}  // namespace catalogue
