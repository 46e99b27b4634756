#pragma once
// The [fltsim.N] livery sections of an aircraft.cfg:
//
//   [FLTSIM.0]
//   title = "FSLTL A320 Lufthansa D-AIZA" ; first
//   texture = "DLH"
//   atc_id = "D-AIZA"
//   icao_airline = "DLH"
//   atc_parking_types = "GATE,RAMP"
//
// Key names are matched in any letter case, and a key line must be "key = value" as a whole.
// Problems go to the scan's message lists (livery_data.h), never exceptions.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/livery_data.h"

namespace catalogue {

// The number of a [fltsim.N] header as text, "10000" for a header without a number, empty
// for any other line. Lines commented out with "//" or ";" are no headers.
std::string lf_fltsimNumber(std::string_view line);

// The file's section numbers must be exactly 0..n-1 in any order; false rejects the file
// (listed in g_invalidCfgFiles, or in g_emptyCfgFiles when it has no section at all).
bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, std::string_view path);

// Key readers: true when the line is that key's line.
bool lf_readTitle(std::string_view line, std::string& title);      // may leave title empty
bool lf_readTexture(std::string_view line, std::string& texture);  // only with a value
bool lf_readAtcId(std::string_view line, std::string& atcId);      // values of 5 bytes or more
bool lf_readAtcParkingTypes(std::string_view line, std::string& parkingTypes);

// When a section's title is checked against the titles taken so far (g_liveryTitles): at
// once, or later by the folder walk, which checks the sections of its files in walk order so
// that the same title in two files always goes to the same file, however many tasks run.
enum class TitleCheck { Now, ByWalk };

// One standard section (its first line is the header): appends one record per airline code.
// With TitleCheck::ByWalk the records all carry the section's title, which is not yet taken.
void lf_procesFltSimSection(std::list<LiveryData>& records, std::int32_t folderNumber,
                            std::vector<std::string>& section, const std::string& model, std::string_view path,
                            std::string_view folder, TitleCheck titleCheck = TitleCheck::Now);

// One section of an IVAO package: the airline comes from the title, the texture folder must
// exist. A record with an empty airline stands for none.
LiveryData lf_procesIvaoFltSimSection(std::int32_t folderNumber, std::vector<std::string>& section,
                                      const std::string& model, std::string_view path, std::string_view folder,
                                      TitleCheck titleCheck = TitleCheck::Now);

// The g_incompleteSections line of a section whose title an earlier section took.
std::string repeatedTitleMessage(std::string_view folder, std::string_view headerLine, std::string_view title);
std::string repeatedIvaoTitleMessage(std::string_view folder, std::string_view headerLine, std::string_view title);

}  // namespace catalogue
