#pragma once
// Giving an aircraft the title of an installed livery: a ladder of steps from the
// registration's own livery down to any livery of a similar type, limited by MATCHING_DEPTH.
// The traffic manager calls gf_matchLivery for each new live aircraft and
// gf_matchLiveryParked for each aircraft it parks at a stand; the outcome is the record's
// liveryTitle (empty: no livery).
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/text_maps.h"
#include "core/traffic_record.h"

namespace catalogue {

// What gave the title, as counted and traced.
enum LiveryMatchStep : std::uint32_t {
    MatchRegistration = 1,       // the registration's own livery
    MatchAirlineType = 2,        // the airline's (or its registration's database airline's) livery of the type
    MatchAirlineSimilarType = 3, // the same for a similar type
    MatchGenericType = 4,        // a generic ("ZZZ") livery of the type
    MatchAnyOfType = 5,          // any livery of the type
    MatchAnyOfSimilarType = 6,   // any livery of a similar type
};

// [0] passenger, [1] cargo: airline -> type -> titles.
extern std::array<TextMap<TextMap<std::vector<TitleView>>>, 2> g_airlineModelTitles;
// Live matches per step (index step - 1); counted on the traffic thread, read by the summary.
extern std::array<std::atomic<std::uint32_t>, 6> g_matchStepCounts;
// Titles the simulator refused to create; appended by the traffic manager, never handed out again.
extern std::vector<TitleView> g_uncreatableTitles;

void lf_buildAirlineModelIndex();
void lf_clearAirlineModelIndex();

// The live matcher: writes liveryTitle (and fsltlLivery); counts and traces the step.
void gf_matchLivery(core::InjectedAircraft& aircraft);
// The parked matcher: the stand's cargo flag replaces the aircraft's after the registration
// step. True when the aircraft ends with a title.
bool gf_matchLiveryParked(core::InjectedAircraft& aircraft, std::string_view standId, bool standCargo);

// The step counters and the refused creations, to the log.
void gf_liveryMatchSummary();

// Steps of the ladder; each returns whether the aircraft has a title afterwards.
bool lf_matchByRegcode(core::InjectedAircraft& aircraft);
bool lf_matchByAirlineModel(core::InjectedAircraft& aircraft, std::string_view airline, std::string_view type);
bool lf_matchByModel(core::InjectedAircraft& aircraft, std::string_view type);
// Draws one candidate, avoiding reserved titles; an empty title when all are reserved.
void lf_pickLivery(core::InjectedAircraft& aircraft, const std::vector<TitleView>& candidates);

}  // namespace catalogue
