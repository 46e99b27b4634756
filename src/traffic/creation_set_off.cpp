#include "traffic/creation_set_off.h"

#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// An aircraft in the air flies on from the moment it sets off: its first record becomes due then
// at the latest. Waiting for the record's due time, a cruise created ahead of it hung still in
// the sky for a second or more, then set off at 420 kt at once. A little ahead of the feed, the
// air step's schedule takes the lead up.
void lf_setOffInTheAir(SimAircraft& aircraft, std::int32_t setOffTick) {
    if (aircraft.onGround || aircraft.samples.empty() || !aircraft.oldest().airborne) return;
    aircraft.samples.front().dueTick = std::min(aircraft.samples.front().dueTick, setOffTick);
}

// A taxi or a roll whose creation went out later than its first record fell due (later than its
// place on its records foresaw: the queue of creations held it longer) sets off from its
// creation pose at its records' pace: its queued records become due that much later, each leg
// keeping the feed's time. Run to the records' due ticks, the first leg would take the delay up
// at once: up to a quarter faster than the records, then back to their speed.
void lf_setOffOnTheGround(SimAircraft& aircraft, std::int32_t setOffTick) {
    auto& samples = aircraft.samples;
    const std::int32_t created = setOffTick - 1;  // where it stands at its creation it is due
    if (!aircraft.onGround || samples.empty() || samples.front().stationary || samples.front().dueTick >= created)
        return;
    lf_delayNextSample(samples, created, 0);
}

// How far along its first leg a creation may be placed: short of the leg's end, so that the
// leg keeps a direction.
constexpr double kMaxShareAlongFirstLeg = 0.9;

// Below this height a creation in the air is still on its ground: its records say it has just
// lifted off.
constexpr double kOnItsGroundBelow_ft = 10.0;

// Created in the air at its ground's level (its first records airborne as it lifts off), the
// aircraft faces the way its motion takes it, along its first leg, as one created on the ground
// does: it is no flight seen at a distance whose feed's track tells its heading. Pointed along
// the first record's track, a helicopter created as it lifted off from its run-up at 40 kt had
// its nose 10° off the way it moved on, and swung round while it slid along the ground.
void lf_faceItsWayAtItsGround(SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (samples.size() < 2 || !samples[0].airborne || !samples[1].airborne ||
        samples[1].position() == aircraft.position())
        return;
    // Not yet created, the ground under it is that of its own airport, when it is near one.
    const std::optional<double> ground_ft = lf_ownAirportGround_ft(aircraft);
    if (!ground_ft || aircraft.alt_ft - *ground_ft >= kOnItsGroundBelow_ft) return;
    aircraft.heading_rad = lf_wrapHeading(core::gf_initialBearing(aircraft.position(), samples[1].position()));
    aircraft.motion.targetHeading_rad = aircraft.heading_rad;
}

// A moving aircraft is moved along its first leg to where its records put it at its creation.
void lf_moveAlongItsFirstLeg(SimAircraft& aircraft, std::int32_t creationTick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2) return;
    TrackSample& first = samples[0];
    const TrackSample& next = samples[1];
    if (first.airborne != next.airborne || first.stationary || next.stationary || creationTick <= first.dueTick ||
        next.dueTick <= first.dueTick)
        return;
    const double share = std::min(static_cast<double>(creationTick - first.dueTick) / (next.dueTick - first.dueTick),
                                  kMaxShareAlongFirstLeg);
    const auto along = [share](double from, double to) { return from + share * (to - from); };
    first.lat_deg = along(first.lat_deg, next.lat_deg);
    first.lon_deg = first.lon_deg + share * std::remainder(next.lon_deg - first.lon_deg, 360.0);
    first.groundSpeed_kt = along(first.groundSpeed_kt, next.groundSpeed_kt);
    first.recordTime_s = along(first.recordTime_s, next.recordTime_s);
    if (first.airborne) {
        first.alt_ft = along(first.alt_ft, next.alt_ft);
        first.airspeed_kt = along(first.airspeed_kt, next.airspeed_kt);
        aircraft.alt_ft = first.alt_ft;
    }
    first.dueTick += static_cast<std::int32_t>(std::lround(share * (next.dueTick - first.dueTick)));
    first.recordPosition.reset();
    aircraft.lat_deg = first.lat_deg;
    aircraft.lon_deg = first.lon_deg;
}

}  // namespace

void lf_placeOnItsRecordsAt(SimAircraft& aircraft, std::int32_t creationTick) {
    lf_moveAlongItsFirstLeg(aircraft, creationTick);
    lf_faceItsWayAtItsGround(aircraft);
}

bool lf_waitsForItsRestingAttitude(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (!aircraft.creationTick || motion.restingAttitudeKnown || motion.setOffWaitTicks <= 0) return false;
    --motion.setOffWaitTicks;
    return true;
}

void lf_standOnItsGround(SimAircraft& aircraft) {
    if (aircraft.onGround) aircraft.alt_ft = lf_groundAltitude(aircraft);
}

std::optional<std::int32_t> lf_takeSetOffTick(SimAircraft& aircraft, std::int32_t tick) {
    if (!aircraft.creationTick) return std::nullopt;
    const std::int32_t created = *aircraft.creationTick;
    aircraft.creationTick.reset();
    // The creation goes out to the simulator on the frame after its tick: it moves from the next.
    return std::clamp(created + 1, tick - kMaxSetOffCatchUp, tick);
}

void lf_timeRecordsFromSetOff(SimAircraft& aircraft, std::int32_t setOffTick) {
    lf_setOffInTheAir(aircraft, setOffTick);
    lf_setOffOnTheGround(aircraft, setOffTick);
}

}  // namespace traffic
