// The runs down the runway, the take-off roll and the landing roll: along the runway's centre
// line fitted to the feed's fast ground records, at the feed's speed, changing it evenly within
// each leg. Followed record by record, the roll took on the records' noise (±10 m at a record
// every 2 s is ±20 kt from one leg to the next): the speed jumped by 8 kt/s and more over five
// seconds, the nose wandered off the runway's direction, and the aircraft fell 300-500 m behind
// its records.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kRollRecord_kt = 30.0;       // a record this fast lies on the runway, past the line-up
constexpr std::size_t kRollRecordsForLine = 3;  // records that tell the runway's line
constexpr std::size_t kRollLookAhead = 5;     // records (10 s): the roll is under way
constexpr double kRollOnRunway_m = 30.0;      // off the centre line: still taxiing onto the runway
constexpr double kRollOnRunway_rad = 30.0 * core::kRadiansPerDegree;
constexpr double kRollLinedUp_rad = 2.0 * core::kRadiansPerDegree;
constexpr double kRollWalkingPace_kt = 8.0;
constexpr double kRollCrabbing_rad = 10.0 * core::kRadiansPerDegree;
constexpr double kRollOnCentreLine_m = 12.0;  // the feed's scatter and a little more
constexpr double kRollAcross_rad = 60.0 * core::kRadiansPerDegree;  // more than a turn onto the runway leaves
constexpr double kRollToCentreLine = 0.035;  // the centre line is regained at 2° at most
constexpr double kRollGainSeen_kt = 5.0;      // a gain beyond the feed's noise: the aircraft sets off, it does not slow
constexpr double kRollRateMax_ktps = 5.0;    // an airliner's roll gains 3-5 kt/s; a late one catches up within it
constexpr double kBrakingRateMax_ktps = 7.0;
constexpr double kRollSlowGainBelow_kt = 40.0;
constexpr double kRollSlowGain_ktps = 3.6;  // an airliner's brakes take off up to 0.35 g
constexpr double kRollCatchUp_s = 8.0;       // a gap to the feed is taken up over some seconds
constexpr std::size_t kRollGapRecords = 5;   // records averaged for the gap: their noise cancels out
constexpr std::size_t kTurnOffLookAhead = 2;  // records (4 s) ahead
constexpr double kTurnOff_rad = 8.0 * core::kRadiansPerDegree;
constexpr double kTurnOff_m = 15.0;
constexpr double kRollCreatedHere_m = 1.0;
constexpr double kRollCutAhead_m = 100.0;  // a record across a cut this far on along its track: further down the runway
constexpr double kRollKnotsPerMps = 3600.0 / core::kMetresPerNm;
constexpr double kRollMetresPerDegLat = 60.0 * core::kMetresPerNm;
constexpr double kRollMetresPerKnotSecond = core::kMetresPerNm / 3600.0;

// East and north metres around a position: the few kilometres of a runway are flat.
struct RollFrame {
    core::Position origin;
    double cosLat;
    explicit RollFrame(const core::Position& at) : origin(at), cosLat(std::cos(at.lat_deg * core::kRadiansPerDegree)) {}
    double east(const core::Position& p) const { return (p.lon_deg - origin.lon_deg) * kRollMetresPerDegLat * cosLat; }
    double north(const core::Position& p) const { return (p.lat_deg - origin.lat_deg) * kRollMetresPerDegLat; }
    core::Position at(double east_m, double north_m) const {
        return {origin.lat_deg + north_m / kRollMetresPerDegLat, origin.lon_deg + east_m / (kRollMetresPerDegLat * cosLat)};
    }
};

bool lf_isRollRecord(const TrackSample& s) { return !s.airborne && !s.stationary && s.groundSpeed_kt >= kRollRecord_kt; }

bool lf_headsOff(const TrackSample& s, double along_rad) {
    return std::fabs(core::gf_angleDifference(s.track_deg * core::kRadiansPerDegree, along_rad)) > kTurnOff_rad;
}

// Created on its take-off roll (first seen rolling, or created again there): it stands where its
// first record put it at that record's speed (the vehicle that drives it set off at it), and the
// records ahead gain speed or lift off. Its first leg is a leg of the roll: run as a taxi leg to
// the next record's place, a departure created at 64 kt ran at the 56 kt its records' places
// gave (placed along an accelerating leg, its creation lay ahead of where the speeds put it) and
// the vehicle braked by 7 kt within a second to stay with it, then gained again at 5 kt/s.
bool lf_createdOnItsRoll(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    const TrackSample& created = samples[0];
    if (motion.pace_nm > 0.0 || motion.landed || motion.landingRoll || !lf_isRollRecord(created) ||
        std::fabs(aircraft.vehicle.speed_mps) * kRollKnotsPerMps < kRollWalkingPace_kt ||
        core::gf_distanceNm(aircraft.position(), created.position()) * core::kMetresPerNm > kRollCreatedHere_m)
        return false;
    for (std::size_t i = 1; i < samples.size() && i <= kRollLookAhead; ++i)
        if (samples[i].airborne || samples[i].groundSpeed_kt >= created.groundSpeed_kt + kRollGainSeen_kt) return true;
    return false;
}

// The feed's take-off roll lies within the next records: a take-off from a standstill reaches
// 30 kt some 7 s after it sets off. The take-off roll's flag is not waited for: records that
// arrive before the aircraft is in the simulator never set it, and an aircraft created at the
// runway crept toward the scatter of its standing records while its roll began.
bool lf_rollUnderWay(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    // A prolonged sample (the feed fell silent) has no record time of its own to follow.
    if (aircraft.motion.landingRoll || samples[1].recordTime_s <= samples[0].recordTime_s) return false;
    // The leg to the first airborne record, the lift-off, still runs down the runway found: run
    // to that record at an even speed, a late aircraft jumped from 155 to 187 kt.
    if (samples[1].airborne && aircraft.motion.runwayPoint) return true;
    if (lf_createdOnItsRoll(aircraft)) return true;
    for (std::size_t i = 1; i < samples.size() && i <= kRollLookAhead; ++i)
        if (!samples[i].airborne && samples[i].groundSpeed_kt >= kRollRecord_kt)
            return aircraft.motion.takeOffRoll ||
                   samples[i].groundSpeed_kt >= samples[0].groundSpeed_kt + kRollGainSeen_kt;
    return false;
}

// The centre line through the queued fast ground records (their principal axis), pointing the
// way they go; kept from an earlier step when too few of them are left (near the lift-off).
// Given the way the runway runs, only the records up to the first that heads off it count: a
// fast exit's records skewed a landing roll's line by 30 m.
void lf_fitRunway(SimAircraft& aircraft, std::optional<double> along_rad = std::nullopt) {
    const auto& samples = aircraft.samples;
    std::size_t end = samples.size();
    for (std::size_t i = 1; along_rad && i < samples.size(); ++i)
        if (lf_isRollRecord(samples[i]) && lf_headsOff(samples[i], *along_rad)) {
            end = i;
            break;
        }
    const RollFrame frame(aircraft.position());
    double sumE = 0.0, sumN = 0.0;
    std::size_t count = 0;
    const TrackSample* first = nullptr;
    const TrackSample* last = nullptr;
    for (std::size_t i = 1; i < end; ++i) {
        if (!lf_isRollRecord(samples[i])) continue;
        sumE += frame.east(samples[i].position());
        sumN += frame.north(samples[i].position());
        ++count;
        if (first == nullptr) first = &samples[i];
        last = &samples[i];
    }
    if (count < kRollRecordsForLine) return;
    const double meanE = sumE / static_cast<double>(count);
    const double meanN = sumN / static_cast<double>(count);
    double ee = 0.0, en = 0.0, nn = 0.0;
    for (std::size_t i = 1; i < end; ++i) {
        if (!lf_isRollRecord(samples[i])) continue;
        const double e = frame.east(samples[i].position()) - meanE;
        const double n = frame.north(samples[i].position()) - meanN;
        ee += e * e;
        en += e * n;
        nn += n * n;
    }
    const double angle = 0.5 * std::atan2(2.0 * en, ee - nn);  // from east, counter-clockwise
    double dirE = std::cos(angle);
    double dirN = std::sin(angle);
    if (dirE * (frame.east(last->position()) - frame.east(first->position())) +
            dirN * (frame.north(last->position()) - frame.north(first->position())) <
        0.0) {
        dirE = -dirE;
        dirN = -dirN;
    }
    aircraft.motion.runwayPoint = frame.at(meanE, meanN);
    aircraft.motion.runwayHeading_rad = lf_wrapHeading(std::atan2(dirE, dirN));
}

// The feed's clock at this tick, as a record time: from the queued sample least delayed against
// its record time (a delay only ever moves due ticks later).
double lf_feedNow_s(const std::deque<TrackSample>& samples, std::int32_t tick) {
    double now_s = samples.front().recordTime_s;
    for (const TrackSample& s : samples) now_s = std::max(now_s, s.recordTime_s - (s.dueTick - tick) / 100.0);
    return now_s;
}

// The feed's ground speed at a record time, linear between the queued records. Where records
// are missing before an accelerating one (the stop rules cut the first records of a roll from a
// standstill), the roll's gain that the next records show is taken back from it, down to the
// speed of the record before the gap: taken as even from a standstill 40 s earlier to the 43 kt
// record, the feed seemed to have gone 200 m where it had gone 110, and the aircraft started
// its roll at 1.3 kt/s.
double lf_feedSpeedAt_kt(const std::deque<TrackSample>& samples, double time_s) {
    if (time_s <= samples.front().recordTime_s) return samples.front().groundSpeed_kt;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const TrackSample& a = samples[i - 1];
        const TrackSample& b = samples[i];
        if (time_s > b.recordTime_s) continue;
        const double span_s = b.recordTime_s - a.recordTime_s;
        const double even_kt = a.groundSpeed_kt + (span_s > 0.0 ? (time_s - a.recordTime_s) / span_s : 1.0) *
                                                      (b.groundSpeed_kt - a.groundSpeed_kt);
        if (span_s <= kCutRecordsGap_s || i + 1 >= samples.size()) return even_kt;
        const TrackSample& c = samples[i + 1];
        const double gain_ktps =
            c.recordTime_s > b.recordTime_s ? (c.groundSpeed_kt - b.groundSpeed_kt) / (c.recordTime_s - b.recordTime_s) : 0.0;
        if (gain_ktps <= 0.0) return even_kt;
        return std::max(a.groundSpeed_kt, b.groundSpeed_kt - gain_ktps * (b.recordTime_s - time_s));
    }
    return samples.back().groundSpeed_kt;
}

// How far the feed went between two record times by its own speeds (negative backwards).
double lf_feedTravel_m(const std::deque<TrackSample>& samples, double from_s, double to_s) {
    constexpr double kSlice_s = 0.1;
    const double sign = to_s >= from_s ? 1.0 : -1.0;
    const double span_s = std::fabs(to_s - from_s);
    double travel_kts = 0.0;
    for (double t = 0.0; t < span_s; t += kSlice_s) {
        const double slice_s = std::min(kSlice_s, span_s - t);
        travel_kts += lf_feedSpeedAt_kt(samples, from_s + sign * (t + slice_s / 2.0)) * slice_s;
    }
    return sign * travel_kts * kRollMetresPerKnotSecond;
}

// How far the feed is ahead of the aircraft along the runway now (behind: negative): each
// queued ground record, less the way the feed went from now to it by its speeds, tells where
// the feed is now; their mean cancels the records' noise.
double lf_gapToFeed_m(const SimAircraft& aircraft, double feedNow_s, double dirE, double dirN) {
    const auto& samples = aircraft.samples;
    const RollFrame frame(aircraft.position());
    double sum_m = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 1; i < samples.size() && count < kRollGapRecords; ++i) {
        const TrackSample& s = samples[i];
        if (s.stationary || (s.airborne && count > 0)) continue;
        const double along_m = dirE * frame.east(s.position()) + dirN * frame.north(s.position());
        sum_m += along_m - lf_feedTravel_m(samples, feedNow_s, s.recordTime_s);
        ++count;
    }
    return count > 0 ? sum_m / static_cast<double>(count) : 0.0;
}

// Where the aircraft stands against the runway's centre line: metres to its right, and its
// heading off the runway's direction.
struct RunwayPlace {
    double side_m;
    double off_rad;
};

// How far a position lies right of the fitted centre line.
double lf_rightOfCentreLine_m(const SimAircraft& aircraft, const core::Position& at) {
    const MotionState& motion = aircraft.motion;
    const RollFrame frame(*motion.runwayPoint);
    return std::cos(motion.runwayHeading_rad) * frame.east(at) - std::sin(motion.runwayHeading_rad) * frame.north(at);
}

RunwayPlace lf_runwayPlace(const SimAircraft& aircraft) {
    return {lf_rightOfCentreLine_m(aircraft, aircraft.position()),
            core::gf_angleDifference(aircraft.heading_rad, aircraft.motion.runwayHeading_rad)};
}

// A taxi turns a corner of at most this much; beyond it turned round on its taxiway.
constexpr double kExitTurnAtMost_rad = 160.0 * core::kRadiansPerDegree;
// The way through the corner at most this many times the way across from abeam the record.
constexpr double kExitCornerWayFactor = 2.0;

// The record's way back meets the runway's a little beyond abeam the record (its taxiway leaves
// the runway at a reverse angle, more than 90° from the roll's way): that corner is where the
// aircraft turns off, onto the records' own way. Turned off abeam the record, the stand-in's
// arrival cut by an outage at 71-79 kt, its records back 30 s later 250 m up a taxiway on 001
// that met the 238 runway 136-153 m past abeam, crossed the grass on 328 toward the record, 25 m
// beside the way the records give (down the runway, then up their taxiway). Not when the corner lies far on (an arrival of the demo's outage sweep, its
// records back on 039, 161° round: their way met the runway 780 m on and came 870 m back, where
// the way across from abeam was 280 m; the record had turned again on its taxiway, and the
// aircraft ran there and back).
bool lf_turnsOffWhereItsWayMeetsTheRunway(double abeam_m, double meet_m, double back_m, double turn_rad) {
    if (meet_m <= abeam_m || back_m <= 0.0 || turn_rad > kExitTurnAtMost_rad) return false;
    const double acrossFromAbeam_m = back_m * std::sin(turn_rad);
    return meet_m + back_m <= kExitCornerWayFactor * (std::max(abeam_m, 0.0) + acrossFromAbeam_m);
}

// Where the aircraft leaves its way down the runway for a record off it: where the record's
// way back along its track meets the runway's way, or abeam the record where that lies
// further on (a record that already turned again on its taxiway: its track crossed the runway's
// way 700 m on, and the aircraft ran there and back) unless that corner is still the records'
// taxiway's (above). None when that is not ahead.
std::optional<core::Position> lf_runwayExitOf(const SimAircraft& aircraft, const TrackSample& record) {
    const RollFrame frame(aircraft.position());
    const double dirE = std::sin(aircraft.motion.runwayHeading_rad);
    const double dirN = std::cos(aircraft.motion.runwayHeading_rad);
    const double recordE = frame.east(record.position());
    const double recordN = frame.north(record.position());
    double along_m = recordE * dirE + recordN * dirN;  // abeam the record
    const double track_rad = record.track_deg * core::kRadiansPerDegree;
    const double wayE = std::sin(track_rad);
    const double wayN = std::cos(track_rad);
    const double det = dirE * wayN - dirN * wayE;  // along * dir + back * way = the record's place
    if (std::fabs(det) >= std::sin(kTurnOff_rad)) {
        const double meet_m = (recordE * wayN - recordN * wayE) / det;
        const double back_m = (dirE * recordN - dirN * recordE) / det;
        const double turn_rad = std::fabs(core::gf_angleDifference(track_rad, aircraft.motion.runwayHeading_rad));
        if (lf_turnsOffWhereItsWayMeetsTheRunway(along_m, meet_m, back_m, turn_rad))
            along_m = meet_m;
        else if (back_m > 0.0)
            along_m = std::min(along_m, meet_m);
    }
    if (along_m <= kTurnOff_m) return std::nullopt;
    return frame.at(along_m * dirE, along_m * dirN);
}

// A landing roll cut by an outage of the service whose records come back off the runway: the
// aircraft rolls on along the runway to where the first record's way leaves it and turns off
// there: a sample is put there, with the record's speed and track (the ground driver plans the
// turn off onto it), due in proportion to the way. Led straight at that record, an arrival cut
// the corner across the grass 25° off the runway at 60 kt, then met the taxiway 65° across it
// at 30 kt and crabbed round the corner.
void lf_turnOffAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick) {
    const MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    const TrackSample& from = samples[0];
    const TrackSample& record = samples[1];
    if (!motion.runwayPoint || record.stationary || record.recordTime_s - from.recordTime_s <= kCutRecordsGap_s ||
        !(lf_headsOff(record, motion.runwayHeading_rad) ||
          std::fabs(lf_rightOfCentreLine_m(aircraft, record.position())) > kTurnOff_m))
        return;
    const std::optional<core::Position> runwayExit = lf_runwayExitOf(aircraft, record);
    if (!runwayExit) return;
    const core::Position exit = lf_exitWithinBraking(aircraft, *runwayExit, record.groundSpeed_kt);
    // Due and timed in proportion to the way: along the runway, then off it; no sooner than the
    // roll brakes to the exit's pace.
    const double toExit_nm = core::gf_distanceNm(aircraft.position(), exit);
    const double share = toExit_nm / (toExit_nm + core::gf_distanceNm(exit, record.position()));
    TrackSample exitSample = record;
    exitSample.lat_deg = exit.lat_deg;
    exitSample.lon_deg = exit.lon_deg;
    exitSample.recordTime_s = from.recordTime_s + share * (record.recordTime_s - from.recordTime_s);
    const std::int32_t braking_ticks = lf_exitBrakingTicks(toExit_nm * core::kMetresPerNm, motion.pace_nm * kTicksPerHour,
                                                           record.groundSpeed_kt);
    exitSample.dueTick =
        tick + std::max({1, static_cast<std::int32_t>(std::lround(share * (record.dueTick - tick))), braking_ticks});
    samples.insert(samples.begin() + 1, exitSample);
    // The way off the runway to the record takes at least its time at the record's speed: due
    // 10 ms after the aircraft reached the turn-off, late behind its braking, the record had it
    // turn through 45° at 30 kt at once.
    const double offRunway_nm = core::gf_distanceNm(exit, record.position());
    const std::int32_t offRunwayTicks = lf_ticksFor(offRunway_nm, std::max(samples[2].groundSpeed_kt, 1.0));
    lf_delayNextSample(samples, std::max(samples[2].dueTick, samples[1].dueTick + offRunwayTicks), 2);
}

}  // namespace

void lf_lineUpWhileWaiting(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    const bool standing = !motion.curveRunning && motion.holdTicks == 0 && motion.latStep_deg == 0.0 &&
                          motion.lonStep_deg == 0.0;
    if (!aircraft.onGround || aircraft.phase != PhaseTaxi || motion.landingRoll || samples.size() < 2 || !standing)
        return;
    lf_fitRunway(aircraft);
    if (!motion.runwayPoint) return;
    const RunwayPlace place = lf_runwayPlace(aircraft);
    if (std::fabs(place.side_m) > kRollOnRunway_m) return;
    motion.targetHeading_rad = motion.runwayHeading_rad;
    motion.linesUp = true;
}

namespace {

// Barely moving on the centre line and well off the runway's direction, the aircraft lines up
// where it is, as from a standstill: a departure whose records turned 90° onto the runway at once
// came out of its turn at 5 kt with its nose 31° off and rolled down the runway crabbing for 2 s.
// Still beside the centre line it is turning onto the runway: a rolling take-off slowed within
// its turn, 23 m from the line, stopped there to line up for 8 s and rolled 200 m behind.
bool lf_rollsOffFromWalkingPace(double pace_kt, const RunwayPlace& place) {
    return pace_kt < kRollWalkingPace_kt && std::fabs(place.off_rad) > kRollCrabbing_rad &&
           std::fabs(place.side_m) <= kRollOnCentreLine_m;
}

// On the centre line with its nose across the runway, the aircraft cannot roll down it at any
// pace: it stops and lines up. Reaching the corner of records that turned 90° onto the runway
// at once at 13 kt, a departure went on round the corner moving 30° off its nose.
bool lf_acrossTheCentreLine(const RunwayPlace& place) {
    return std::fabs(place.side_m) <= kRollOnCentreLine_m && std::fabs(place.off_rad) > kRollAcross_rad;
}

// A leg down the runway: its length and the ticks it moves.
struct RollLeg {
    double length_m;
    std::int32_t moveTicks;
};

// Braking across records cut by an outage of the service (the next one more than 5 s after the
// last), the leg ends at the next record's place along the runway, slowing evenly to its speed,
// or to what the brakes leave when that is not slow enough, and it becomes due when it gets
// there. The feed's speeds between records 20 s apart tell nothing of where it went meanwhile:
// led by them, an arrival whose roll was cut ran past the taxi record after the gap and rolled
// back to it. None for a leg that is not cut, gains speed, or ends behind the aircraft.
std::optional<RollLeg> lf_legAcrossCutRecords(const SimAircraft& aircraft, double from_kt, std::int32_t moveTicks,
                                              double brakingRate_ktps) {
    const auto& samples = aircraft.samples;
    const TrackSample& next = samples[1];
    if (next.recordTime_s - samples[0].recordTime_s <= kCutRecordsGap_s || next.groundSpeed_kt >= from_kt) return std::nullopt;
    const RollFrame frame(aircraft.position());
    const double length_m = std::sin(aircraft.motion.runwayHeading_rad) * frame.east(next.position()) +
                            std::cos(aircraft.motion.runwayHeading_rad) * frame.north(next.position());
    if (length_m <= 0.0) return std::nullopt;
    const double length_kts = length_m / kRollMetresPerKnotSecond;
    const double even_kt = length_kts / (moveTicks / 100.0);
    const double slowest_kt = std::sqrt(std::max(0.0, from_kt * from_kt - 2.0 * brakingRate_ktps * length_kts));
    const double to_kt = std::max(std::min(even_kt, next.groundSpeed_kt), slowest_kt);
    if (from_kt + to_kt <= 0.0) return std::nullopt;
    const auto ticks = static_cast<std::int32_t>(std::lround(2.0 * length_kts / (from_kt + to_kt) * 100.0));
    return RollLeg{length_m, std::max(kMinLegTicks, ticks)};
}

// Below 40 kt a roll gains no more than an airliner's 3-4 kt/s, whatever the rate allowed above
// it: a leg gaining 6 kt/s from a standstill left the vehicle that drives the aircraft on the
// ground (it gains within an airliner's rates) 300 m behind by the lift-off.
double lf_rollGainLimit_ktps(double from_kt, double rateMax_ktps) {
    return from_kt < kRollSlowGainBelow_kt ? std::min(rateMax_ktps, kRollSlowGain_ktps) : rateMax_ktps;
}


// Standing across the runway's line (at its entry) when its records come back rolling down the
// runway after an outage of the service, the aircraft sets off at once on a taxi's turn onto
// the line, as the vehicle that drives it on the ground turns on its wheels: lined up first
// where it stood, the motion pivoted 90° for 13 s while the vehicle stood and waited, and the
// roll began 13 s later behind its records.
bool lf_turnsOntoTheLineOnItsWheels(const SimAircraft& aircraft) { return aircraft.motion.runwayFromCutRecords; }

// The leg to the next sample along the fitted centre line, from where the aircraft stands against
// it: due when the feed is there, at the feed's speed and a share of the gap to it, changing
// evenly from the present speed within the roll's rate.
// Standing well off the runway's direction, the aircraft lines up where it stands first.
void lf_planLegAlongRunway(SimAircraft& aircraft, std::int32_t tick, bool standing, const RunwayPlace& place,
                           double rateMax_ktps) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    const RollFrame frame(aircraft.position());
    const double dirE = std::sin(motion.runwayHeading_rad);
    const double dirN = std::cos(motion.runwayHeading_rad);
    const double pointE = frame.east(*motion.runwayPoint);
    const double pointN = frame.north(*motion.runwayPoint);
    const double side_m = place.side_m;
    const double off = place.off_rad;

    // The feed's time: the next record is due when the feed is there.
    const double feedNow_s = lf_feedNow_s(samples, tick);
    samples[1].dueTick = tick + std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround(
                                                           (samples[1].recordTime_s - feedNow_s) * 100.0)));
    lf_keepOrder(samples);
    const std::int32_t legTicks = samples[1].dueTick - tick;

    motion.holdTicks = 0;
    if (standing && std::fabs(off) > kRollLinedUp_rad && !lf_turnsOntoTheLineOnItsWheels(aircraft))
        motion.holdTicks = static_cast<std::int32_t>(std::ceil(std::fabs(off) / std::max(aircraft.angleStepDefault, 1e-4)));
    const std::int32_t moveTicks = std::max(kMinLegTicks, legTicks - motion.holdTicks);
    const double move_s = moveTicks / 100.0;

    // The speed at the leg's end: the feed's, and a share of the gap; changed evenly.
    const double from_kt = motion.pace_nm * kTicksPerHour;
    const double gap_m = lf_gapToFeed_m(aircraft, feedNow_s, dirE, dirN);
    double to_kt = samples[1].groundSpeed_kt + gap_m / kRollCatchUp_s / kRollMetresPerKnotSecond;
    const double gainMax_ktps = motion.runwayFromCutRecords ? lf_rollGainAcrossCutRecords_ktps(from_kt)
                                                            : lf_rollGainLimit_ktps(from_kt, rateMax_ktps);
    to_kt = std::clamp(to_kt, std::max(0.0, from_kt - rateMax_ktps * move_s), from_kt + gainMax_ktps * move_s);
    if (const std::optional<double> cap_kt = lf_landedPaceCap_kt(aircraft)) to_kt = std::min(to_kt, *cap_kt);
    RollLeg leg{(from_kt + to_kt) / 2.0 * move_s * kRollMetresPerKnotSecond, moveTicks};
    const double hereAlong_m = dirE * (0.0 - pointE) + dirN * (0.0 - pointN);
    if (const std::optional<RollLeg> cut = lf_legAcrossCutRecords(aircraft, from_kt, moveTicks, rateMax_ktps)) {
        leg = *cut;
        lf_delayNextSample(samples, tick + motion.holdTicks + leg.moveTicks);
    }
    const double length_m = leg.length_m;

    // The leg's end on the runway, the centre line regained gently.
    const double along_m = hereAlong_m + length_m;
    const double sideEnd_m = side_m - std::copysign(std::min(std::fabs(side_m), length_m * kRollToCentreLine), side_m);
    const double endE = pointE + dirE * along_m + dirN * sideEnd_m;
    const double endN = pointN + dirN * along_m - dirE * sideEnd_m;
    const core::Position end = frame.at(endE, endN);
    samples[1].lat_deg = end.lat_deg;
    samples[1].lon_deg = end.lon_deg;
    if (length_m > 0.0) motion.targetHeading_rad = core::gf_initialBearing(aircraft.position(), end);
    if (standing && motion.holdTicks > 0) motion.targetHeading_rad = motion.runwayHeading_rad;

    // Steps changing evenly from the present speed: the first step at it, the sum the leg.
    const double dLat = end.lat_deg - aircraft.lat_deg;
    const double dLon = end.lon_deg - aircraft.lon_deg;
    motion.latStep_deg = 0.0;
    motion.lonStep_deg = 0.0;
    motion.stepGainTicks = 0;
    if (length_m > 0.0) {
        const double firstShare = from_kt * kRollMetresPerKnotSecond / 100.0 / length_m;  // of the leg, per tick
        lf_setEvenlyChangingSteps(motion, dLat, dLon, firstShare, leg.moveTicks);
    }
}

// Turning off at speed, the next records leave the runway's direction: the ground driver follows
// them into the turn. Held to the centre line until a record lay off it, a fast exit's nose
// lagged its turn by 5° at 50 kt. Not past the next record across records cut by an outage of the
// service: the first record after it, 20 s on and off the runway, turned the nose toward it at
// 63 kt.
bool lf_turnsOffSoon(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    for (std::size_t i = 1; i < samples.size() && i <= kTurnOffLookAhead &&
                            (i == 1 || samples[i].recordTime_s - samples[i - 1].recordTime_s <= kCutRecordsGap_s);
         ++i) {
        if (lf_headsOff(samples[i], aircraft.motion.runwayHeading_rad) ||
            std::fabs(lf_rightOfCentreLine_m(aircraft, samples[i].position())) > kTurnOff_m)
            return true;
    }
    return false;
}

// Created on its roll (first seen rolling, or created again there), the aircraft rolls on at
// the speed of the record it was created at, as its records do. Taken as standing, a departure
// created at 39 kt set off from 0 kt at 3.6 kt/s while the vehicle that drives it on the ground
// set off at the record's speed and braked to 10 kt to stay with it: 80 m behind its records.
void lf_rollOnFromCreation(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const TrackSample& created = aircraft.samples[0];
    // Standing where the record put it while the vehicle driving it set off at the record's speed.
    const bool createdHere =
        core::gf_distanceNm(aircraft.position(), created.position()) * core::kMetresPerNm <= kRollCreatedHere_m &&
        std::fabs(aircraft.vehicle.speed_mps) * kRollKnotsPerMps >= kRollWalkingPace_kt;
    if (!createdHere || motion.pace_nm > 0.0 || created.airborne || created.stationary ||
        created.groundSpeed_kt < kRollWalkingPace_kt)
        return;
    motion.pace_nm = created.groundSpeed_kt / kTicksPerHour;
    motion.targetHeading_rad = aircraft.heading_rad;
}

// Rolling down the runway when its records come back, a departure that stood or taxied slowly
// beside the runway's line rolls from where it stands straight to that record, a degree or less
// off the line 1-2 km on, along the way between its records. Regaining the
// centre line at 2°, a departure whose records stopped 31 m before the runway, held 8 m before
// its centre line, rolled 26 m off the way between its records.
double lf_rollFromHereTo_rad(const core::Position& here, const TrackSample& record) {
    return core::gf_initialBearing(here, record.position());
}

// The fewest seconds an airliner's roll from the pace it has (gaining 5 kt/s up to the speed
// of the record, then holding it) takes to the record's place, metres ahead.
double lf_fastestRollTo_s(double from_kt, double record_kt, double ahead_m) {
    const double ahead_kts = ahead_m / kRollMetresPerKnotSecond;
    const double gain_s = std::max(0.0, (record_kt - from_kt) / kRollRateMax_ktps);
    const double gain_kts = (from_kt + record_kt) / 2.0 * gain_s;
    if (gain_kts >= ahead_kts)
        return (std::sqrt(from_kt * from_kt + 2.0 * kRollRateMax_ktps * ahead_kts) - from_kt) / kRollRateMax_ktps;
    return gain_s + (ahead_kts - gain_kts) / std::max(record_kt, 1.0);
}

// Standing at the runway or early on its roll when an outage of the service cut its records,
// which come back with it climbing away, the aircraft has no runway line from its records (too
// few of them were fast on the ground): the line runs along the first record after the cut,
// back from where it lies, when the aircraft stands on it. Records that come back still on the
// ground, rolling, are lf_taxiOntoTheRunwayAcrossCutRecords's while a roll from where the
// aircraft stands still meets them in time; later, the line runs from there to the first of
// them (the demo's TAP251, back at 142 kt 1.4 km down the runway 42 s on). Without it the
// aircraft ran to that record at the even pace of the leg, some 100 kt from a standstill; the
// vehicle that drives it on the ground, gaining as an airliner does, fell 300 m behind and was
// put on it, 300 m within one frame.
void lf_runwayAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    const TrackSample& from = samples[0];
    const TrackSample& record = samples[1];
    if (motion.runwayPoint || motion.landingRoll || record.stationary || lf_isRollRecord(from) ||
        record.recordTime_s - from.recordTime_s <= kCutRecordsGap_s || !(record.airborne || lf_isRollRecord(record)))
        return;
    const double track_rad = record.track_deg * core::kRadiansPerDegree;
    const RollFrame frame(record.position());
    const core::Position here = aircraft.position();
    const double ahead_m = -(std::sin(track_rad) * frame.east(here) + std::cos(track_rad) * frame.north(here));
    const double side_m = std::cos(track_rad) * frame.east(here) - std::sin(track_rad) * frame.north(here);
    if (ahead_m <= kRollCutAhead_m || std::fabs(side_m) > kRollOnRunway_m) return;
    // A roll record that a roll from here still meets in time is the taxi's, which turns onto the
    // runway where the record's way back meets its course and sets off there (motion_ground.cpp).
    if (!record.airborne && !lf_noTurnOntoTheRunwayLeft(aircraft, record, side_m) &&
        lf_fastestRollTo_s(motion.pace_nm * kTicksPerHour, record.groundSpeed_kt, ahead_m) <= (record.dueTick - tick) / 100.0)
        return;
    motion.runwayPoint = record.position();
    motion.runwayHeading_rad = lf_wrapHeading(record.airborne ? track_rad : lf_rollFromHereTo_rad(here, record));
    motion.runwayFromCutRecords = true;
}

// A roll the outages of the service leave a single record of (nothing for 24 s before it, 32 s
// after it, then climbing away): at that record, the aircraft rolls on along the line from it to
// the first airborne record, gaining as an airliner does, and lifts off once at its lift-off
// speed. Too few fast records for a line, and that record the last one on the ground, the leg to
// the airborne record ran as a taxi's at its even pace of 130 kt: the rotation check, seeing that
// pace, lifted the demo's SAS706 off at once, while the vehicle driving it on the ground still
// rolled at 37 kt; it left the ground at 43 kt (or, the vehicle put on the motion's pose, jumped
// 300 m in one frame). Only where the aircraft is on that line and behind the airborne record.
void lf_runwayFromALoneRollRecord(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    const TrackSample& from = samples[0];
    const TrackSample& record = samples[1];
    // By its reported speed: the taxi's turn onto the runway may have run to it at a taxi's.
    const bool rollRecord =
        !from.airborne && !from.stationary && std::max(from.groundSpeed_kt, from.reportedSpeed_kt) >= kRollRecord_kt;
    if (motion.runwayPoint || motion.landingRoll || !rollRecord || !record.airborne || record.stationary ||
        record.recordTime_s - from.recordTime_s <= kCutRecordsGap_s)
        return;
    const double course_rad = core::gf_initialBearing(from.position(), record.position());
    const RollFrame frame(record.position());
    const core::Position here = aircraft.position();
    const double ahead_m = -(std::sin(course_rad) * frame.east(here) + std::cos(course_rad) * frame.north(here));
    const double side_m = std::cos(course_rad) * frame.east(here) - std::sin(course_rad) * frame.north(here);
    if (ahead_m <= kRollCutAhead_m || std::fabs(side_m) > kRollOnRunway_m) return;
    motion.runwayPoint = record.position();
    motion.runwayHeading_rad = lf_wrapHeading(course_rad);
    motion.runwayFromCutRecords = true;
}

// Rolling down the runway at a roll's pace, the aircraft is on its take-off roll, flagged or not:
// only records that came while it was in the simulator flagged it, so one whose roll the
// service's first answer showed, and whose records an outage then cut on the roll, ran it as a
// taxi. Its track prolonged as a taxi's, it stood still at once at 147 kt; the vehicle that
// drives it on the ground braked at 7 kt/s (the demo's DLH150: 146 to 113 kt, 5.4 kt within a
// second, and a lift-off at 114 kt), ran 300 m past it and was put back on it.
void lf_flagTheTakeOffRoll(SimAircraft& aircraft) {
    if (aircraft.motion.takeOffRoll || aircraft.motion.pace_nm * kTicksPerHour < kRollRecord_kt) return;
    lf_startTakeOffRoll(aircraft);
}

}  // namespace

// A roll set off late from a standstill across records cut by an outage gains at an airliner's
// 4 kt/s (3 kt/s below 40 kt), short of the 5 kt/s (3.8) the vehicle driving it on the ground
// gains at: the vehicle sets off only once the motion has drawn away from it, and must turn on
// its wheels first where the motion pivoted. Gaining at the vehicle's own rates, the motion kept
// the lag it took at the set-off (20 kt at 60 kt), and the vehicle fell 300 m behind before the
// lift-off and was put on it.
double lf_rollGainAcrossCutRecords_ktps(double from_kt) {
    constexpr double kCutRollGain_ktps = 4.0;
    constexpr double kCutRollSlowGain_ktps = 3.0;
    return from_kt < kRollSlowGainBelow_kt ? kCutRollSlowGain_ktps : kCutRollGain_ktps;
}

bool lf_planTakeOffRollLeg(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    if (!aircraft.onGround || samples.size() < 2 || samples[1].stationary) return false;
    lf_runwayAcrossCutRecords(aircraft, tick);
    lf_runwayFromALoneRollRecord(aircraft);
    if (!lf_rollUnderWay(aircraft)) return false;
    lf_fitRunway(aircraft);
    if (!motion.runwayPoint) return false;
    lf_rollOnFromCreation(aircraft);
    const RunwayPlace place = lf_runwayPlace(aircraft);
    const bool standing = motion.pace_nm <= 0.0 || lf_rollsOffFromWalkingPace(motion.pace_nm * kTicksPerHour, place) ||
                          lf_acrossTheCentreLine(place);
    if (std::fabs(place.side_m) > kRollOnRunway_m || (!standing && std::fabs(place.off_rad) > kRollOnRunway_rad))
        return false;
    lf_planLegAlongRunway(aircraft, tick, standing, place, kRollRateMax_ktps);
    lf_flagTheTakeOffRoll(aircraft);
    return true;
}

bool lf_planLandingRollLeg(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    if (!aircraft.onGround || !motion.landingRoll || samples.size() < 2) return false;
    lf_turnOffAcrossCutRecords(aircraft, tick);
    if ((!lf_isRollRecord(samples[1]) && !lf_rollsOutToASlowRecordAcrossACut(aircraft)) ||
        samples[1].recordTime_s <= samples[0].recordTime_s || motion.pace_nm <= 0.0)
        return false;
    lf_fitRunway(aircraft, motion.touchdownHeading_rad);
    if (!motion.runwayPoint) return false;
    const RunwayPlace place = lf_runwayPlace(aircraft);
    if (std::fabs(place.side_m) > kRollOnRunway_m || std::fabs(place.off_rad) > kRollOnRunway_rad ||
        lf_turnsOffSoon(aircraft))
        return false;
    lf_planLegAlongRunway(aircraft, tick, false, place, kBrakingRateMax_ktps);
    return true;
}

}  // namespace traffic
