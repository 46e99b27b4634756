// A taxi coming up to the end of its queued records. The feed runs some 30 s ahead of the
// aircraft, so a taxi whose queued records end within its braking reach has had no record for
// some 20 s or more: its clearance is lost, and a pilot who has lost his slows promptly.
#include <cmath>
#include <optional>

#include "core/geo.h"

#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// Faster on the ground is a runway's roll, whose silence has rules of its own.
constexpr double kTaxiBelow_kt = 40.0;
// A last record turned this far off the way the taxi came to it is a corner: the records turn there.
constexpr double kCornerTurn_rad = 45.0 * core::kRadiansPerDegree;
// A last record turned this far off the way the taxi came to it, no corner's turn (the record
// before's track, or the nose once it is the only one left), catches the taxi mid-turn: a
// straight taxi's records and nose hold their way within a few degrees.
constexpr double kMidTurn_rad = 20.0 * core::kRadiansPerDegree;

// The way the taxi comes to its last queued record: the track of the record before it, or the
// aircraft's heading when that record is the only one left.
double lf_wayToTheLastRecord_rad(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    return samples.size() >= 2 ? samples[samples.size() - 2].track_deg * core::kRadiansPerDegree : aircraft.heading_rad;
}

// How far the last queued record turned off the way the taxi came to it.
double lf_turnAtTheLastRecord_rad(const SimAircraft& aircraft, const TrackSample& last) {
    return std::fabs(core::gf_angleDifference(lf_wayToTheLastRecord_rad(aircraft), last.track_deg * core::kRadiansPerDegree));
}

// Records that fall silent mid-turn leave the taxi at their last record as a corner's do: its
// nose, still swinging round, points at no way it was going. The demo's departures at the
// runway's corner when an outage cut their records: caught 45° round onto a runway heading north
// at 8 kt (the record before on the taxiway's 090, the last on 045, the nose on 074 as it came
// to it), one ran on along its nose 14 m past that record, 10 m across the runway's centre line,
// and stood there 2.7 s after its roll's records came back 1.4 km down the runway.
bool lf_silentMidTurn(const SimAircraft& aircraft, const TrackSample& last) {
    const double turn = lf_turnAtTheLastRecord_rad(aircraft, last);
    return turn > kMidTurn_rad && turn <= kCornerTurn_rad;
}

}  // namespace

// Records that fall silent where they turn a corner (onto the runway, 90° round at 5 kt) leave
// the taxi there: the way on past that record is no way it was going, neither along the nose nor
// along the record's new track (the turn is the corner's, its radius the vehicle's). Run on along
// its nose, a departure whose records turned onto a runway heading north at its corner at 5 kt,
// then stopped for 36 s and came back rolling 1.4 km down it, ran on 8 m east across the runway's
// centre line, turned onto the runway from there when its roll's records came back, and rolled
// 30 m beside the centre line, 25 m off its records' way.
bool lf_silentWhereItsRecordsTurn(const SimAircraft& aircraft, const TrackSample& last) {
    if (last.stationary || aircraft.samples.empty()) return false;
    return lf_turnAtTheLastRecord_rad(aircraft, last) > kCornerTurn_rad || lf_silentMidTurn(aircraft, last);
}

// Where the silence has begun, the motion taxis on toward its run-on's end and is held there
// (lf_runOnsRollOut_m). Before it, with the feed still to come, the end of the queue is where the
// motion will run on from and be held if nothing comes: the vehicle brakes for that hold as for
// any stop ahead, and is at a taxi's pace when its last record comes. Braking only once the
// motion ran on past that record, the demo's TRA5312 (a B738 taxiing at 30 kt on 036.9°, its
// service gone for 30 s) ran on past its last record slowing at 3 kt/s and was still at 20 kt
// when its records came back standing on its stand 86 m on, 35° left of its course: it turned
// toward the stand 35 m past its last record, 25.1 m off the way between the two; in a test of
// it the vehicle overran its held motion by 35 m, then waited there for it.
std::optional<double> lf_standsPastItsQueuedRecords_m(const SimAircraft& aircraft) {
    if (const std::optional<double> rollOut = lf_runOnsRollOut_m(aircraft)) return rollOut;
    const MotionState& motion = aircraft.motion;
    if (aircraft.curveCounter != 0 || !aircraft.onGround || aircraft.phase != PhaseTaxi || motion.takeOffRoll ||
        motion.landingRoll || aircraft.samples.empty())
        return std::nullopt;
    const TrackSample& last = aircraft.samples.back();
    if (last.airborne || last.groundSpeed_kt >= kTaxiBelow_kt || lf_silentOnADeparturesRoll(aircraft, last))
        return std::nullopt;
    return lf_silentWhereItsRecordsTurn(aircraft, last) ? 0.0 : lf_taxiRunOnPastItsRecord_m(last);
}

}  // namespace traffic
