#pragma once
// LiveriesScanned.xml: the stored result of the last livery scan, read back instead of scanning.
//
//   <meta> ... </meta>
//   <liveries>
//       <liv airl="DLH" type="B748" cargo="true" title="FSLTL B748F Lufthansa Cargo" atcid="" />
//   </liveries>
#include <filesystem>

#include <pugixml.hpp>

#include "catalogue/livery_data.h"

namespace catalogue {

// Writes g_liveries to g_liveriesScannedPath; writes nothing for an empty list.
void lf_saveScannedLiveries();
// The same into any file (the writer behind lf_saveScannedLiveries).
void lf_saveScannedLiveriesTo(const std::filesystem::path& file);
// Appends one <liv> for the record: airl, type, [cargo="true"], title, atcid.
void lf_saveLiveryElement(pugi::xml_node& liveries, const LiveryData& livery);

// Replaces g_liveries by the file's liveries. Throws nwk::UserErrorException 51 (missing or
// not well-formed), 52 (no <liveries>) or 53 (no <liv>); g_liveries is then empty.
void lf_readScannedLiveries();
void lf_readScannedLiveriesFrom(const std::filesystem::path& file);

}  // namespace catalogue
