#pragma once
// The catalogue's indexes of the installed liveries, built from g_liveries by the processing
// of the scanned liveries (regcode_tables.h: gf_processScannedLiveries) on the start-up
// thread, then read without locks.
//
// Title texts live in a process-wide pool that only grows; every TitleView handed out (index
// entries, regcode tables, aircraft records) points into it and so never dangles, also
// after a restart has rebuilt the indexes from scratch.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/aircraft_types.h"
#include "catalogue/text_maps.h"

namespace catalogue {

struct LiveryEntry {
    TitleView title;
    bool cargo = false;
};

inline constexpr std::string_view kGenericAirline = "ZZZ";
inline constexpr std::string_view kPrivateAirline = "PVT";

// airline ("ZZZ" for generic liveries) -> type -> entries in the order of g_liveries.
extern TextMap<TextMap<std::vector<LiveryEntry>>> g_liveryIndex;
// [0] passenger, [1] cargo: type -> titles.
extern std::array<TextMap<std::vector<TitleView>>, 2> g_modelTitles;
// Types with liveries of the categories Light, Buzjets and Rotorcraft (see lf_categoryModels).
extern std::array<std::vector<std::string>, 3> g_categoryModels;

// The g_categoryModels list of Light, Buzjets or Rotorcraft; nullptr for the other categories.
std::vector<std::string>* lf_categoryModels(AircraftCategory category);

// The pooled copy of a title (stable for the life of the process).
TitleView gf_internTitle(std::string_view title);

void lf_buildAirlineIndex();
void lf_buildModelIndex();
// Empties the indexes of this file (the pool keeps its titles).
void lf_clearLiveryIndexes();

// The stored view of an installed title; empty when no installed livery has it.
TitleView gf_liveryTitleView(std::string_view title);
bool gf_isKnownAirlineModel(std::string_view airline, std::string_view type);
// The type has passenger or cargo liveries.
bool gf_isKnownCode(std::string_view type);
// The airline keys of g_liveryIndex cut to three characters.
std::vector<std::string> gf_listKnownCodes();

// Log summaries of the index.
void lf_reportGenericLiveries();
// For one category: the livery counts and types; switches an option off when a whole
// category of light aircraft, high-performance aircraft or helicopters has no livery.
void lf_reportCategories(AircraftCategory category);
// "  A320,B738,..." lines of at most 20 types each.
void lf_logModelLines(const std::vector<std::string>& types);

}  // namespace catalogue
