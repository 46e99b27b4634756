#pragma once
// Which stand a live aircraft on the ground at the park airport stands on, and which stand
// one near the airport without a stand would take. With g_trafficMutex held.
#include <cstdint>
#include <functional>
#include <string>

#include "airports/stand.h"
#include "core/geo.h"
#include "core/traffic_record.h"
#include "core/week_slot.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

inline constexpr double kLiveStandRadius_nm = 0.029697624190064796;    // 55 m
inline constexpr double kParkedStandRadius_nm = 0.05939524838012959;  // 110 m

// One candidate of a stand choice.
struct StandCandidate {
    std::string id;
    std::int32_t steps = 0;  // size classes the stand is larger than the aircraft
    std::int32_t match = 0;  // 1: an option of the stand matches the aircraft
};

// The aircraft fits when its size exceeds the stand's radius by at most 1.8 m.
bool lf_fitsStand(const core::InjectedAircraft& aircraft, const airports::Stand& stand);
// Active, not soft, and the same callsign (or couple callsign), or the same airline and type.
bool lf_optionMatches(const core::InjectedAircraft& aircraft, const airports::StandOption& option);
// No active option of the weekday has the slot.
bool lf_standFreeAt(const airports::Stand& stand, core::WeekSlot slot);

// What a stand held only by live aircraft whose records stopped is to a stand look-up: open
// to a live aircraft that stops there (the silent ones then go), closed to parked traffic.
enum class SilentHolder { GivesWay, Stays };

// The free stand the aircraft stands on: the nearest one within the radius that it fits
// (or one within 20 m that is too small, whose radius then grows to the aircraft), else,
// with option matches, one within 85 m with an option of the aircraft. Helipads only for
// rotorcraft, and rotorcraft only on helipads. A stand held by an aircraft is not free,
// unless its holders stand there silent and silent is GivesWay. Only the stands that within
// takes, when given (those the aircraft can still reach). nullptr: none.
airports::Stand* lf_standAtPosition(const core::Position& position, const core::InjectedAircraft& aircraft,
                                    double radius_nm, bool optionMatches,
                                    SilentHolder silent = SilentHolder::GivesWay,
                                    const std::function<bool(const airports::Stand&)>& within = {});

// A stand for the aircraft at the slot through the ranked chain of filters; nullptr: none.
airports::Stand* lf_chooseStand(core::WeekSlot slot, const core::InjectedAircraft& aircraft, bool retry);

// An aircraft near the park airport without a stand: a stand is chosen (or the one recorded
// for it before kept) and recorded as a soft option of it.
void lf_assignStandNearUser(const SimAircraft& aircraft);

}  // namespace traffic
