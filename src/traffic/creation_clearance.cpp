#include "traffic/creation_clearance.h"

#include "catalogue/aircraft_types.h"
#include "core/geo.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

// A live aircraft standing or moving on the ground where the simulator shows it, or about to be
// shown there (its creation asked for, not in the air).
bool lf_isOnTheGroundLive(const SimAircraft& other) {
    if (other.state == StateInSim) return other.onGround;
    return other.state == StateCreateRequested && other.phase != PhaseAirborne;
}

}  // namespace

bool lf_waitForClearGround(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.empty() || samples.front().airborne) return false;
    const core::Position spot = samples.front().position();
    const double halfSpan_nm = catalogue::gf_wingspanOf(aircraft.model);
    for (const SimAircraft& other : g_liveAircraft) {
        if (&other == &aircraft || !lf_isOnTheGroundLive(other)) continue;
        const double limit_nm = halfSpan_nm + catalogue::gf_wingspanOf(other.model);
        if (core::gf_distanceNm(spot, other.position()) >= limit_nm) continue;
        if (samples.size() > 2 && samples[1].dueTick <= tick) samples.pop_front();
        return true;
    }
    return false;
}

}  // namespace traffic
