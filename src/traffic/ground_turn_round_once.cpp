// The ground vehicle's turn round once (ground_turn_round_once.h).
#include "traffic/ground_turn_round_once.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/geo.h"
#include "traffic/motion_math.h"

namespace traffic {

namespace {

// Records further apart in time than this are cut (an outage, a gap in the service's answers):
// what the taxi did between them nobody reported.
constexpr double kRecordsCutAfter_s = 10.0;
constexpr double kMovesOnAtLeast_m = 2.0;
// A record this far behind the vehicle, heading away from it, came back after a gap: further than
// a vehicle following records that reverse on the spot stands from them, and moving faster than a
// creep (the records of a creeping turn round have their own turn, ground_turn_round.cpp). A taxi
// held in a silence stands within its 3 s run-on's reach, 18-23 m past its last record at 12 kt,
// so records back about that last one lie only that far behind it (50 m let it loop 420°).
constexpr double kBehindBeyond_m = 15.0;
constexpr double kMovingAbove_kt = 5.0;
constexpr double kReversedBeyond_rad = 120.0 * core::kRadiansPerDegree;
// Records back this far or more to one side of the vehicle's nose lie on that side.
constexpr double kAsideAtLeast_m = 1.0;
// The turn round begins as the vehicle comes to where the records reversed: its far side lies a
// turning radius beyond (an airliner's 15-20 m at its main gear).
constexpr double kBeginsBefore_m = 2.0;
// Back onto the way: the vehicle closes on it at this angle at most, less as it comes near, and
// follows its target as before within this of the line, or once its target leaves that way.
constexpr double kClosingAtMost_rad = 35.0 * core::kRadiansPerDegree;
constexpr double kClosingLookAheadAtLeast_m = 20.0;
constexpr double kOnTheWayWithin_m = 1.0;
constexpr double kTargetOffTheWayBeyond_m = 15.0;

// How far a point lies beside the way back, to its right positive.
double lf_besideTheWayBack_m(const GroundVehicle& v, double lat_deg, double lon_deg) {
    const vehicle::Offset o = vehicle::lf_offset(v.wayBackLat_deg, v.wayBackLon_deg, lat_deg, lon_deg);
    return -o.north_m * std::sin(v.wayBack_rad) + o.east_m * std::cos(v.wayBack_rad);
}

// How far ahead along the way its point lies, from the vehicle; none unless the way ends there.
std::optional<double> lf_wayEndAhead_m(const GroundVehicle& v) {
    if (!v.wayBackEndsThere) return std::nullopt;
    const vehicle::Offset to = vehicle::lf_offset(v.lat_deg, v.lon_deg, v.wayBackLat_deg, v.wayBackLon_deg);
    return to.north_m * std::cos(v.wayBack_rad) + to.east_m * std::sin(v.wayBack_rad);
}

// A way that ends at its point ahead (the record after a gap in a taxi's records, the way to it
// from the last one before): the vehicle closes on it no steeper than straight toward that
// record, and holds it on to there, as a pilot taxiing across a gap takes the taxiways' corners
// on a taxi's radius and heads for where the records are, never swinging past the way and back.
// The demo's KLM1366, back 258 m north on 038.6° after 20 s of silence as it reached its last
// record at 29 kt on 283°, turned off its course 30 m wide of the way and closed on it at the 45°
// that serves a turn-off overshot far from its record: its nose swung on to 43°, past the way's
// 358°, then, on the way, it followed the motion's curve, swinging back to 331-348° across it:
// 25.1 m off its records' track, between the way and the corner. Turning off from on the way (the
// vehicle behind the motion's run-on), it took up that curve at once, 25 m beside the way.
double lf_closingNoSteeperThanTowardItsEnd_rad(const GroundVehicle& v, double closing_rad) {
    const std::optional<double> ahead_m = lf_wayEndAhead_m(v);
    if (!ahead_m || *ahead_m <= 0.0) return closing_rad;  // past it: the way on is the record's own
    const double towardIt_rad = std::fabs(std::atan2(lf_besideTheWayBack_m(v, v.lat_deg, v.lon_deg), *ahead_m));
    return std::clamp(closing_rad, -towardIt_rad, towardIt_rad);
}

bool lf_holdsTheWayToItsEnd(const GroundVehicle& v) {
    const std::optional<double> ahead_m = lf_wayEndAhead_m(v);
    return ahead_m && *ahead_m > 0.0;
}

}  // namespace

// A taxi whose records stop and come back after an outage heading back the way it came (the
// demo's CLH419 taxiing at 12 kt: 32 s without records, then 160 m behind its last record,
// reversed) turned round somewhere in the silence; no record shows where, nor that it stood.
// Driven round the loop about a reversal on the spot (60° away, 300° round, 60° back), the
// simulator showed it circling 410° of heading within 30 s, 62 m past its last record.
std::optional<WayBack> lf_wayBackAcrossAGap(const SimAircraft& aircraft, std::size_t at) {
    const TrackSample& from = aircraft.samples[at];
    for (std::size_t j = at + 1; j < aircraft.samples.size(); ++j) {
        const TrackSample& on = aircraft.samples[j];
        const vehicle::Offset way = vehicle::lf_offset(from.lat_deg, from.lon_deg, on.lat_deg, on.lon_deg);
        if (std::hypot(way.north_m, way.east_m) < kMovesOnAtLeast_m) continue;
        if (on.airborne || on.recordTime_s - from.recordTime_s <= kRecordsCutAfter_s) return std::nullopt;
        return WayBack{from.lat_deg, from.lon_deg, std::atan2(way.east_m, way.north_m)};
    }
    return std::nullopt;
}

// The same when the motion had already run on past its last record and held before the records
// came back (a longer silence): only records far behind it are queued. The loop began from
// where it stood.
std::optional<WayBack> lf_recordsComeBackReversedBehind(const SimAircraft& aircraft) {
    if (aircraft.samples.empty()) return std::nullopt;
    const GroundVehicle& v = aircraft.vehicle;
    const TrackSample& next = aircraft.oldest();
    const vehicle::Offset to = vehicle::lf_offset(v.lat_deg, v.lon_deg, next.lat_deg, next.lon_deg);
    const double track_rad = next.track_deg * core::kRadiansPerDegree;
    if (next.airborne || next.reportedSpeed_kt <= kMovingAbove_kt || std::hypot(to.north_m, to.east_m) < kBehindBeyond_m)
        return std::nullopt;
    const double toIt_rad = std::atan2(to.east_m, to.north_m);
    const bool behind = std::fabs(vehicle::lf_signedTurn(v.heading_rad, toIt_rad)) > kReversedBeyond_rad;
    const bool goesAway = std::fabs(vehicle::lf_signedTurn(v.heading_rad, track_rad)) > kReversedBeyond_rad;
    if (!behind || !goesAway) return std::nullopt;
    return WayBack{next.lat_deg, next.lon_deg, track_rad};
}

// The same where the records come back reversed near where the vehicle held, within the reach
// above: 10 m behind its hold (a taxi at 12 kt, 46 s without records), inside those 15 m, it was
// driven round the loop about a reversal on the spot and circled 420° of heading, 30 m and more
// off its records' way; back beside it or a few metres ahead, the motion's way from its last
// record to them tells no reversal at all.
// The records' times tell it instead: cut by an outage between the record the motion's leg set
// off from and the next one (a taxi reversing on the spot sends records 2 s apart), the next one
// moving faster than a creep and heading back the way the vehicle's nose points. It turns round
// toward the side they lie on (the way back then lies nearest after its turn), else toward the
// motion's turn.
std::optional<NearWayBack> lf_recordsComeBackReversedNearItsHold(const SimAircraft& aircraft, double motionTurn_rad) {
    if (aircraft.samples.empty()) return std::nullopt;
    const GroundVehicle& v = aircraft.vehicle;
    const TrackSample& next = aircraft.oldest();
    const double legFrom_s = aircraft.motion.legFromRecordTime_s;
    if (next.airborne || next.reportedSpeed_kt <= kMovingAbove_kt || legFrom_s < 0.0 ||
        next.recordTime_s - legFrom_s <= kRecordsCutAfter_s)
        return std::nullopt;
    const vehicle::Offset to = vehicle::lf_offset(v.lat_deg, v.lon_deg, next.lat_deg, next.lon_deg);
    const double track_rad = next.track_deg * core::kRadiansPerDegree;
    if (std::hypot(to.north_m, to.east_m) >= kBehindBeyond_m ||
        std::fabs(vehicle::lf_signedTurn(v.heading_rad, track_rad)) <= kReversedBeyond_rad)
        return std::nullopt;
    const double aside_m = -to.north_m * std::sin(v.heading_rad) + to.east_m * std::cos(v.heading_rad);
    const double side = std::fabs(aside_m) >= kAsideAtLeast_m ? aside_m : motionTurn_rad;
    return NearWayBack{WayBack{next.lat_deg, next.lon_deg, track_rad}, side};
}

double lf_turnRoundOnceBeginsBefore_m() { return kBeginsBefore_m; }

// Turns round once, as a taxi turns round on an apron or a wide taxiway: one turn of 180° on its
// turning radius at the turning speed, then back onto its records' way (lf_aimClosingOnTheWayBack_rad).
void lf_beginTurningRoundOnce(SimAircraft& aircraft, const WayBack& back, double side) {
    GroundVehicle& v = aircraft.vehicle;
    v.turnRoundStage = 3;  // the last stage alone: the turn back onto the way
    v.turnRoundSide = side >= 0.0 ? 1.0 : -1.0;
    v.turnRoundLeft_rad = core::kPi;
    v.turnRoundPace_mps = vehicle::kTurningSpeed_mps;
    v.turningRoundOnce = true;
    v.wayBackLat_deg = back.lat_deg;
    v.wayBackLon_deg = back.lon_deg;
    v.wayBack_rad = back.way_rad;
    v.wayBackTargetWithin_m = kTargetOffTheWayBeyond_m;
    v.wayBackClosingAtMost_rad = kClosingAtMost_rad;
    v.wayBackEndsThere = false;
}

// Round once, the vehicle is two turning radii beside its records' way, and its target may still
// stand behind it where the records reversed (the motion turns round where it stands): it closes
// on that way as a pilot steers back onto the centre line, wherever its target is along it.
// Its nose kept along its target's way while the target had not come abeam, it taxied on 34 m
// beside the records' way.
std::optional<double> lf_aimClosingOnTheWayBack_rad(GroundVehicle& v, const vehicle::Offset& toTarget) {
    if (!v.closingOnTheWay) return std::nullopt;
    const double beside_m = lf_besideTheWayBack_m(v, v.lat_deg, v.lon_deg);
    const double targetLat_deg = v.lat_deg + toTarget.north_m / vehicle::kMetresPerDegree;
    const double targetLon_deg =
        v.lon_deg + toTarget.east_m / (vehicle::kMetresPerDegree * std::cos(v.lat_deg * core::kRadiansPerDegree));
    if ((std::fabs(beside_m) < kOnTheWayWithin_m && !lf_holdsTheWayToItsEnd(v)) ||
        std::fabs(lf_besideTheWayBack_m(v, targetLat_deg, targetLon_deg)) > v.wayBackTargetWithin_m) {
        v.closingOnTheWay = false;
        return std::nullopt;
    }
    const double lookAhead_m = std::max(std::fabs(beside_m) / std::tan(v.wayBackClosingAtMost_rad), kClosingLookAheadAtLeast_m);
    return lf_wrapHeading(v.wayBack_rad - lf_closingNoSteeperThanTowardItsEnd_rad(v, std::atan2(beside_m, lookAhead_m)));
}

}  // namespace traffic
