#pragma once
// Which installed types may stand in for a type without a livery. Built after the livery
// index, then read by the matching (steps 3 and 6). The look-ups return shuffled copies, so
// that matchers on different threads never reorder a shared list.
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/text_maps.h"

namespace catalogue {

// type -> installed types that may replace it (only non-empty lists are stored).
extern TextMap<std::vector<std::string>> g_similarModels;
// airline -> type the airline has no livery of -> similar types it has liveries of.
extern TextMap<TextMap<std::vector<std::string>>> g_airlineSimilarModels;

void gf_buildSimilarModels();
void lf_clearSimilarModels();

// The similar types of a type in random order; without an entry, for Light, Buzjets and
// Rotorcraft one random installed type of that category; otherwise none.
std::vector<std::string> gf_similarModelsOf(std::string_view type);
// The similar types the airline has liveries of, in random order; none without an entry.
std::vector<std::string> gf_similarModelsForAirline(std::string_view airline, std::string_view type);

}  // namespace catalogue
