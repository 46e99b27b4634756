#include "traffic/creation_set_off.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

// A first leg whose records turn a taxiway's corner: more than this between their tracks, and
// at most this (beyond, the taxi turned round, which the queue's own way tells).
constexpr double kFirstLegCorner_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kFirstLegCornerAtMost_rad = 160.0 * core::kRadiansPerDegree;

// A taxi placed along its first leg past the corner its records turn at faces the way they go
// on, on that way: its first record at the corner on the old course, the next past it on the
// new one. Facing the first record's course, the demo's TRA1691 (its creation held until its
// records had turned from 283° onto 213°, the two within the feed's scatter of each other, then
// the service gone for 30 s) was created near the second record facing 283°, set off along its
// nose, ran some 20 m past the corner and rejoined its records' way 25 m off it.
void lf_facePastItsFirstLegsCorner(SimAircraft& aircraft, const TrackSample& record) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2) return;
    TrackSample& first = samples[0];
    const TrackSample& next = samples[1];
    if (first.airborne || next.airborne || first.stationary || next.stationary ||
        first.position() == record.position())
        return;
    const double course = record.track_deg * core::kRadiansPerDegree;
    const double onto = next.track_deg * core::kRadiansPerDegree;
    const double turn = std::fabs(core::gf_angleDifference(course, onto));
    if (turn <= kFirstLegCorner_rad || turn > kFirstLegCornerAtMost_rad) return;
    // The corner between the two records, on the first's course and back along the next's track.
    const std::optional<CourseMeetsTrack> corner = lf_courseMeetsTrack(record.position(), course, next);
    if (!corner || corner->ahead_m < 0.0 || corner->back_m < 0.0) return;
    const auto offsets = [&](const core::Position& to) {
        const double dist_m = core::gf_distanceNm(record.position(), to) * core::kMetresPerNm;
        const double bearing = core::gf_initialBearing(record.position(), to);
        return std::pair{dist_m * std::cos(bearing), dist_m * std::sin(bearing)};
    };
    const auto [toN, toE] = offsets(next.position());
    const auto [placedN, placedE] = offsets(first.position());
    if (placedN * std::cos(course) + placedE * std::sin(course) <= corner->ahead_m) return;  // short of the corner
    // On the way on: the point of it abeam where the leg's chord put the aircraft.
    const double alongFromNext_m = (placedN - toN) * std::cos(onto) + (placedE - toE) * std::sin(onto);
    const core::Position onTheWay = core::gf_destinationPoint(
        next.position(), alongFromNext_m >= 0.0 ? onto : onto + core::kPi,
        std::fabs(alongFromNext_m) / core::kMetresPerNm * core::kFeetPerNm);
    first.lat_deg = onTheWay.lat_deg;
    first.lon_deg = onTheWay.lon_deg;
    first.track_deg = next.track_deg;
    aircraft.lat_deg = first.lat_deg;
    aircraft.lon_deg = first.lon_deg;
    aircraft.heading_rad = lf_wrapHeading(onto);
    aircraft.motion.targetHeading_rad = aircraft.heading_rad;
}

}  // namespace

void lf_placeOnItsRecordsAt(SimAircraft& aircraft, std::int32_t creationTick) {
    if (!aircraft.samples.empty()) {
        const TrackSample firstRecord = aircraft.samples.front();
        lf_moveAlongItsFirstLeg(aircraft, creationTick);
        lf_facePastItsFirstLegsCorner(aircraft, firstRecord);
    }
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
