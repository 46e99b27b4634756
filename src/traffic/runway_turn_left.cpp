// Whether a departure whose records come back rolling far down the runway after an outage of the
// service still has a taxi's turn onto the runway to make, or a roll the records lay out (the
// taxi's and the roll's own rules take it on), or neither (its roll is the runway's, set off at
// once from where it is).
#include <cmath>
#include <cstddef>

#include "core/geo.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// The taxi's turn onto the runway across cut records (motion_ground.cpp) takes a record more
// than this off the nose, and only where the nose's course meets the record's way back ahead.
constexpr double kTaxiTurnsOntoTheRunway_rad = 45.0 * core::kRadiansPerDegree;
// The nose's line crosses the record's way this near: the aircraft stands on it.
constexpr double kOnTheLine_m = 1.0;
// The roll's rules draw the runway's line through this many queued records this fast on the
// ground (motion_roll.cpp).
constexpr double kRollRecord_kt = 30.0;
constexpr std::size_t kRollRecordsForLine = 3;

// The queued records lay out the runway's line for the roll's own rules.
bool lf_recordsDrawTheRunway(const SimAircraft& aircraft) {
    std::size_t rolling = 0;
    for (std::size_t i = 1; i < aircraft.samples.size(); ++i) {
        const TrackSample& s = aircraft.samples[i];
        if (!s.airborne && !s.stationary && s.groundSpeed_kt >= kRollRecord_kt) ++rolling;
    }
    return rolling >= kRollRecordsForLine;
}

// Taxiing across the record's way where its nose meets it (at its last record, the runway's
// corner: the records turned onto the runway there), or past it, the aircraft has no turn onto
// the runway left for the taxi's rule either, which takes only a way that its course meets
// ahead: the roll's rule takes it on. Left to the taxi leg, a departure whose records stopped at
// the corner at 1 kt, their roll back 27 s later at 100 kt 800 m down the runway before the
// aircraft got to the corner, ran that leg at its even 57 kt from the corner, while the vehicle
// driving it, gaining as an airliner does, came up with it at 71 kt and slowed to 67 kt for
// 10 s on its take-off roll before it gained again.
bool lf_taxiesOnTheRunwaysLine(double toTheLine_m) { return toTheLine_m <= kOnTheLine_m; }

}  // namespace

// Standing on the runway's centre line at its start when an outage of the service cut its
// records, which come back rolling far down the runway, the aircraft has no turn onto the runway
// left for a taxi to make (lined up, or its nose across the line where it stands): its roll is
// the runway's, set off at once from where it stands at an airliner's gain, turning on its
// wheels. Left to the taxi's rules, a departure standing at 0 kt on the centre line with its nose
// still east from its taxi, its records back 32 s later at 120 kt 1 km down the north runway,
// ran to that record at the taxi leg's even 66 kt from its first tick; the vehicle that drives it
// on the ground, gaining as an airliner does, fell 300 m behind and was put on it within a frame.
// Moving with its nose along the record's way, it has turned onto the runway already; where the
// records back lay out no runway for the roll's rules (one on the ground, then climbing away),
// neither the taxi's turn (it takes only a record well off the nose) nor the roll takes it on:
// the demo's KLM1901, stopped at the runway's corner and turned where it stood, came out of the
// turn rolling at 24 kt some 10 s behind its records, its leg to the record 1.4 km on ran at an
// even 100 kt, and the vehicle fell 300 m behind and was put on it within one frame.
bool lf_noTurnOntoTheRunwayLeft(const SimAircraft& aircraft, const TrackSample& record, double side_m) {
    const double off_rad = core::gf_angleDifference(aircraft.heading_rad, record.track_deg * core::kRadiansPerDegree);
    const bool alongTheRecordsWay = std::fabs(off_rad) <= kTaxiTurnsOntoTheRunway_rad;
    if (aircraft.motion.pace_nm > 0.0 && alongTheRecordsWay) return !lf_recordsDrawTheRunway(aircraft);
    if (alongTheRecordsWay) return true;
    // Along the nose to the record's way (the right of it falls by sin(heading - track) a metre).
    const double toTheLine_m = -side_m / std::sin(aircraft.heading_rad - record.track_deg * core::kRadiansPerDegree);
    return aircraft.motion.pace_nm > 0.0 ? lf_taxiesOnTheRunwaysLine(toTheLine_m) : toTheLine_m <= kOnTheLine_m;
}

}  // namespace traffic
