#pragma once
// Readers of the parts of a parking file (format: parking_file.h): its stands into a stand
// list, and single header values for the lookup, the scan and the park-airport list.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "airports/stand_list.h"

namespace airports {

// Appends one Stand per "parkpos" of the top-level "parkpositions" to the list, its options
// numbered 1..n with open 0 (options whose callsign begins with "TOW " are dropped).
// Throws nwk::UserErrorException 94 on a repeated id; the stands before it stay.
void lf_readParkPositions(const pugi::xml_document& document, StandList& stands = g_stands);

// ("airl", "type") of an element, each "" when missing.
std::pair<std::string, std::string> lf_optAirlineAndType(const pugi::xml_node& element);

// Airline and type of an option: the aircraft database's record of the registration when it
// knows it (its operator, when named, as the airline), else the element's "airl" and "type".
std::pair<std::string, std::string> lf_optionAirlineAndType(const std::string& registration,
                                                            const pugi::xml_node& element);

// One "opt" of a learned file: as lf_readParkPositions reads it, but open.
StandOption lf_readLearnedOption(const pugi::xml_node& opt, std::uint32_t number);

// The "value" of the first parameter of that name under the top-level "parameters";
// nullopt without one; false, 0 or "" when it has no value.
std::optional<bool> lf_apfParamBool(const pugi::xml_document& document, std::string_view name);
std::optional<std::int32_t> lf_apfParamInt(const pugi::xml_document& document, std::string_view name);
std::optional<std::string> lf_apfParamText(const pugi::xml_document& document, std::string_view name);

// Loads a parking file with the XML library's default options; false when it does not parse.
bool lf_loadApf(pugi::xml_document& document, const std::filesystem::path& path);

// "num_parkpos" of the file; 0 when the file does not load or has none.
std::int32_t gf_readNumParkpos(const std::filesystem::path& path);
// "publisher" of the file; "" when the file does not load or has none.
std::string lf_readApfPublisherField(const std::filesystem::path& path);
// "" when the file's publisher is known or its maker is named well enough (publisher
// "unknown" with a manufacturer or creator of 4 or more characters); else what it lacks.
std::string gf_readApfPublisherInfo(const std::filesystem::path& path);
// Whether airports/archive/stock/<code>.xml has a Qf_real or Qf_soft of 0 or more.
bool gf_readApfQualityFactors(std::string_view code);
// Whether the airport's parking file has a parkpos with that id; false on any failure.
bool gf_readApfForGateCheck(std::string_view code, std::string_view standId);

}  // namespace airports
