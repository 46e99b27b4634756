#pragma once
// Reading the park airport: its parking file into g_stands, its learned twin merged over
// it, fake options, stand numbers, overlap links, the park-airport state, the window's
// parking panel and a log summary.
#include <filesystem>
#include <string>

#include "airports/park_airport.h"
#include "airports/stand_list.h"

namespace airports {

// Reads the park airport named by g_parkAirportCode from its parking file into g_stands
// (emptied by the caller). "" when stands were loaded, else the message to show; a file
// without "altitude" or with a repeated stand id gives the user error's text, so that one
// bad file ends only its own park airport. quality receives (Qf_real, Qf_soft).
std::string gf_readApf(const std::filesystem::path& path, QualityFactors& quality);

// What the window says of a park airport whose learned file could not be read whole ("" for
// any other): the file, and that the airport runs without learned data.
std::string gf_learnedFileKeptText();

// Numbers the stands 1..n and links each stand to the stands whose circles overlap it
// (radius sum greater than 1.1 times the distance).
void lf_numberAndLinkStands(StandList& stands);

}  // namespace airports
