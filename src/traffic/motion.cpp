#include "traffic/motion.h"

#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/live_lifecycle.h"

namespace traffic {

namespace {

constexpr std::int32_t kMinLegTicks = 25;

double lf_wrapHeading(double heading_rad) {
    heading_rad = std::fmod(heading_rad, core::kTwoPi);
    return heading_rad < 0.0 ? heading_rad + core::kTwoPi : heading_rad;
}

// Removes an aircraft in the simulator, or drops one that is not created yet.
void lf_removeAircraft(SimAircraft& aircraft) {
    if (aircraft.state == StateNew)
        aircraft.erase = true;
    else if (aircraft.state != StateRemoving)
        gf_markForRemoval(aircraft);
}

}  // namespace

bool lf_checkIdentityChange(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    // A new callsign is taken over as the aircraft's own.
    if (!record.callsign.empty() && record.callsign != aircraft.callsign && record.callsign != aircraft.registration &&
        aircraft.state == StateNew) {
        aircraft.coupleFirst = aircraft.callsign;
        aircraft.callsign = record.callsign;
        aircraft.coupleSecond.clear();
    }
    return true;
}

void lf_applyTrafficUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    if (aircraft.samples.size() >= kMaxTrackSamples) {
        lf_removeAircraft(aircraft);
        return;
    }
    TrackSample sample = TrackSample::from(record);
    if (!aircraft.samples.empty()) {
        const TrackSample& newest = aircraft.samples.back();
        sample.stationary = newest.lat_deg == sample.lat_deg && newest.lon_deg == sample.lon_deg;
        sample.dueTick = std::max(sample.dueTick, newest.dueTick + 1);
    }
    aircraft.samples.push_back(sample);
}

void lf_updateAircraft(SimAircraft& aircraft, std::int32_t tick) {
    if (aircraft.samples.size() < 2) {
        lf_removeAircraft(aircraft);
        return;
    }
    const TrackSample& next = aircraft.samples[1];
    const core::Position from = aircraft.position();
    if (!next.stationary && next.position() != from)
        aircraft.motion.targetHeading_rad = core::gf_initialBearing(from, next.position());
    const std::int32_t ticks = std::max(kMinLegTicks, next.dueTick - tick);
    if (next.stationary) {
        aircraft.motion.latStep_deg = 0.0;
        aircraft.motion.lonStep_deg = 0.0;
        aircraft.motion.climbStep_ft = 0.0;
    } else {
        aircraft.motion.latStep_deg = (next.lat_deg - aircraft.lat_deg) / ticks;
        aircraft.motion.lonStep_deg = (next.lon_deg - aircraft.lon_deg) / ticks;
        aircraft.motion.climbStep_ft = (next.alt_ft - aircraft.alt_ft) / ticks;
    }
    aircraft.motion.signedGroundSpeed_kt = next.groundSpeed_kt;
    aircraft.motion.verticalSpeed_fpm = next.verticalRate_fpm;
    if (aircraft.phase == PhaseAtStand && !next.stationary) aircraft.setPhase(PhaseTaxi);
    if (next.airborne && aircraft.phase != PhaseAirborne) aircraft.setPhase(PhaseAirborne);
    aircraft.samples.pop_front();
}

void lf_followCurve(SimAircraft& aircraft) {
    aircraft.lat_deg += aircraft.motion.latStep_deg;
    aircraft.lon_deg += aircraft.motion.lonStep_deg;
    aircraft.alt_ft += aircraft.motion.climbStep_ft;
    const double turn = core::gf_angleDifference(aircraft.heading_rad, aircraft.motion.targetHeading_rad);
    const double step = std::clamp(turn, -aircraft.angleStep, aircraft.angleStep);
    aircraft.heading_rad = lf_wrapHeading(aircraft.heading_rad + step);
}

void lf_landed(SimAircraft& aircraft) {
    if (aircraft.state == StateRemoving || aircraft.phase == PhaseTakeOff) return;
    aircraft.onGround = true;
    aircraft.motion.climbStep_ft = 0.0;
    aircraft.motion.takeOffCounter = 1;
}

}  // namespace traffic
