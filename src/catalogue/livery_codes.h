#pragma once
// Airline, ICAO type and cargo flag of a livery, settled with the fixes of fixes.xml.
//
//   icao_type_designator = "A320"           -> A320 (checked against dbase.xml, then fixes.xml)
//   base_container = "..\Asobo_A320_NEO"    -> A20N (only when the file has no designator)
//   icao_airline = "dlh"                    -> DLH;  "", "ZZZZ" or ZZZZecorder -> ZZZ
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/livery_data.h"

namespace catalogue {

// Base container name -> ICAO type; keys compare exactly.
extern const std::unordered_map<std::string, std::string> g_modelConversionTable;

// BOE, AIB, EMB, BBA, AED: a maker's own livery, counted as no airline.
bool lf_isHouseCode(std::string_view code);

// The type of an icao_type_designator line (first 4 characters, upper case), or empty.
std::string lf_readIcaoTypeDesignator(std::string_view line);
// The type of a base_container line through g_modelConversionTable, or empty. A value
// shorter than 3 characters throws std::out_of_range (the file is dropped by its task).
std::string lf_readBaseContainer(std::string_view line);
// True for an icao_airline line; airline is then "ZZZ" for an empty, ZZZZ (any case) or
// ZZZZecorder value, else the value upper-cased.
bool lf_readIcaoAirline(std::string_view line, std::string& airline);

// The settled type of an ordinary cfg file, or empty (with its message).
std::string lf_fixTypeDesignator(std::string_view path, const std::vector<std::string>& lines);
std::string lf_fixBaseContainer(std::string_view path, const std::vector<std::string>& lines);
// The settled type of a cfg file in an IVAO package, from its folder name "IVAO_<type>".
std::string lf_fixModelFromPath(std::string_view path);

// What a standard section hands to the per-code step.
struct SectionValues {
    std::int32_t folderNumber = 0;
    std::string model;
    std::string title;
    std::string atcId;         // emptied once a code is ZZZ
    std::string parkingTypes;  // normalised, upper case
    std::string headerLine;
};

// One airline code of a standard section: fixes, ICAO test, cargo, the record. Appends at
// most one record; clears registerTitle once a record is made.
void lf_finishLiveryRecord(std::string code, SectionValues& section, std::string_view path, std::string_view folder,
                           bool& registerTitle, std::list<LiveryData>& records);

}  // namespace catalogue
