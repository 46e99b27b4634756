#pragma once
// Parking files: one XML file per airport, three top-level elements and no root.
//   <?xml version="1.0"?>
//   <meta> <info name="author" value="Vurn" /> ... </meta>
//   <parameters> <parameter name="airport_name" value="Amsterdam Schiphol" /> ... </parameters>
//   <parkpositions>
//     <parkpos id="D7" latitude="52.308100" longitude="4.761200" heading="90.0" radius="36.0" cargo="false" ramp="false">
//       <opt reg="PH-BXA" airl="KLM" type="B738" day="3" hh="14,15,16" cs="KLM1234" />
//     </parkpos>
//   </parkpositions>
// The same format serves archived, handmade, generated and learned files. Learned files are
// written in dump mode: the user's parking settings, the options, and of each stand only
// what the learned file needs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airports/stand.h"

namespace airports {

// An airport's parking file in memory, as handed to the writer.
struct AirportParkingFile {
    std::string icao;  // names the file, never written inside it
    std::string airportName;
    std::string bglPath;  // the scenery file a generated file came from
    std::string publisher;
    std::string manufacturer;
    std::string creator;
    std::int32_t rtTrafficWeek = 0;
    std::int32_t qfReal = -1;  // -1 to 100
    std::int32_t qfSoft = -1;
    std::int32_t altitude = 0;  // feet
    std::vector<Stand> stands;
    // A handmade airport's learned file: it carries altitude, quality factors and every
    // stand in full. False for generated files.
    bool handmade = false;
};

// Writes the whole file (to a temporary file renamed over the path, so a failed save leaves
// the old file whole). dump: a learned file. True when saved.
bool gf_writeApf(const AirportParkingFile& file, const std::filesystem::path& path, bool dump);
// The document gf_writeApf saves, built into an empty document; false when it cannot be made.
bool gf_buildApfDocument(const AirportParkingFile& file, bool dump, pugi::xml_document& document);

// Appends the "parameters" element; false when it cannot be made.
bool lf_writeApfParameters(pugi::xml_document& document, const AirportParkingFile& file, bool dump);
// Appends one "parkpos" element with its options.
void lf_writeParkPos(pugi::xml_node parkpositions, const Stand& stand, bool dump, const AirportParkingFile& file);
// Appends one "opt" element.
void lf_parkPosOptionsText(pugi::xml_node parkpos, const StandOption& option, const AirportParkingFile& file);

// Slots 14, 15, 16 -> "14,15,16"; no slot -> "".
std::string lf_parkPosHoursText(const HoursBitset& hours);
// "14,15,16" -> slots 14, 15, 16. A piece that is no number or outside 0 to 47 ends the
// parse with the slots set so far, logging "exception {} in lf_hours2bitset".
HoursBitset lf_hours2bitset(std::string_view text);

}  // namespace airports
