#pragma once
// One scenery file's task of the add-on airport scan: read its airports, link each to an
// archived parking file and generate a parking file where needed.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "airports/scenery_file.h"

namespace airports {

// Reads the file and processes its airports. A corrupt file ends with one report line after
// the airports read before the fault; other failures (file-system errors) are reported and
// thrown to the scan.
void lf_toParkingPositions(const std::filesystem::path& path);

// Links and, when needed, writes the parking file of one airport read from pathText.
void lf_processBglAirport(SceneryAirport& airport, std::string_view pathText);

}  // namespace airports
