// Applying an accepted record to a live aircraft: the checks a new sample passes, the departure
// test at a stand, the end of the wait after a push back and the rules of appending.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "core/geo.h"
#include "traffic/feed_smoothing.h"
#include "traffic/feed_window.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"

namespace traffic {

namespace {

constexpr std::uint32_t kTouchAndGoFlaps = 1;
constexpr std::int32_t kRecentStop_ticks = 1500;  // 15 s
constexpr double kOutlierSpan_s = 16.0;                       // records this close tell a glitch
constexpr double kAirOutlier_nm = 100.0 / core::kMetresPerNm;  // the feed's noise is some 10 m
constexpr double kGroundOutlier_nm = 50.0 / core::kMetresPerNm;
// The steepest an airliner comes down to the runway (a steep approach flies 1,500 ft/min), with
// the height the feed's altitudes scatter by near the ground (a QNH a few hPa off): a ground
// record beyond them from the airborne record before is not a touchdown.
constexpr double kSteepestToTheRunway_fpm = 2000.0;
constexpr double kAltitudeScatter_ft = 100.0;
constexpr double kTaxiRecordSpeed_kt = 35.0;  // the reader puts records this slow on the ground

bool lf_inSimulator(const SimAircraft& aircraft) { return aircraft.state == StateInSim; }

// The ground under the aircraft when it is known: the simulator's (told with its creation and
// while it is low), else its own airport's.
std::optional<double> lf_knownGround_ft(const SimAircraft& aircraft) {
    if (lf_inSimulator(aircraft)) return lf_groundElevation_ft(aircraft);
    return lf_ownAirportGround_ft(aircraft);
}

// The service's altitude 0 means "no altitude", and a record without one reads as on the ground.
// A pressure altitude of exactly 0 is a real one too: an arrival at a field by the sea on a
// high-pressure day (QNH 1021) passes it some 240 ft above the runway, and that one record,
// read as a touchdown 1.5 km short, dived the aircraft from 320 ft toward the ground at
// 2,600 ft/min before the next record lifted it back. A ground record that the airborne record
// before it cannot reach at an airliner's steepest descent is such a missing altitude: it
// stays airborne, at the altitude the record before and its vertical rate lead to. A ground
// record after a gap the descent can span (an outage of the service) is left a touchdown, and
// so is a slow one (the service's own ground speeds of a taxi). Kept airborne, the record goes on
// down at the rate of the one before, so that a runway above the ground known ends the descent.
void lf_keepAltitudeLeftOut(const SimAircraft& aircraft, TrackSample& n) {
    if (n.airborne || n.groundSpeed_kt <= kTaxiRecordSpeed_kt || aircraft.samples.empty()) return;
    const TrackSample& m = aircraft.samples.back();
    if (!m.airborne) return;
    const std::optional<double> ground_ft = lf_knownGround_ft(aircraft);
    if (!ground_ft) return;
    const double recordsApart_s = n.recordTime_s - m.recordTime_s;
    const double apart_s = recordsApart_s > 0.0 ? recordsApart_s : (n.dueTick - m.dueTick) / 100.0;
    const double reach_ft = kSteepestToTheRunway_fpm * std::max(apart_s, 0.0) / 60.0 + kAltitudeScatter_ft;
    if (m.alt_ft - *ground_ft <= reach_ft) return;
    n.airborne = true;
    n.alt_ft = std::max(m.alt_ft + m.verticalRate_fpm * std::max(apart_s, 0.0) / 60.0, *ground_ft + kAltitudeScatter_ft);
    if (n.verticalRate_fpm >= 0.0) n.verticalRate_fpm = m.verticalRate_fpm;
}

// The way the aircraft moved into its newest queued sample: from the sample before it, or its
// own position; NaN when it has not moved.
double lf_wayIntoNewest_rad(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const core::Position newest = samples.back().position();
    const core::Position before = samples.size() > 1 ? samples[samples.size() - 2].position() : aircraft.position();
    if (before == newest) return std::numeric_limits<double>::quiet_NaN();
    return core::gf_initialBearing(before, newest);
}

SampleVerdict lf_sampleVerdict(const SimAircraft& aircraft, const TrackSample& m, const TrackSample& n) {
    const SampleContext context{lf_isRotorcraft(aircraft), lf_inSimulator(aircraft) && !aircraft.onGround,
                                aircraft.motion.takeOffRoll, lf_wayIntoNewest_rad(aircraft)};
    return lf_checkSample({m.lat_deg, m.lon_deg, m.groundSpeed_kt, m.airborne},
                          {n.lat_deg, n.lon_deg, n.groundSpeed_kt, n.airborne}, context);
}

// The sample check: false refuses N; a near repeat becomes a stationary copy of M.
bool lf_passesSampleCheck(const SimAircraft& aircraft, TrackSample& n) {
    const TrackSample& m = aircraft.samples.back();
    switch (lf_sampleVerdict(aircraft, m, n)) {
        case SampleVerdict::Refuse: return false;
        case SampleVerdict::Stationary: {
            const std::int32_t due = n.dueTick;
            n = m;
            n.dueTick = due;
            n.groundSpeed_kt = 0.0;
            n.stationary = true;
            return true;
        }
        case SampleVerdict::StopsAhead: n.stationary = true; return true;
        case SampleVerdict::Pass: break;
    }
    n.stationary = n.lat_deg == m.lat_deg && n.lon_deg == m.lon_deg;
    return true;
}

double lf_offHeading(const SimAircraft& aircraft, const core::Position& from, const core::Position& to) {
    return std::fabs(core::gf_angleDifference(aircraft.heading_rad, core::gf_initialBearing(from, to)));
}

// The direction in which the queue arrives at its newest sample. The aircraft's own heading
// lies the feed's delay (30 s) behind the records: against it, the records of a turn ahead
// (a fast runway exit, a turn on final) pointed 90° off and were dropped, and the aircraft cut
// the corner at 95 kt where the feed said 54 kt.
double lf_queueHeading(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    for (std::size_t i = samples.size(); i-- > 1;)
        if (samples[i - 1].position() != samples[i].position())
            return core::gf_initialBearing(samples[i - 1].position(), samples[i].position());
    return aircraft.heading_rad;
}

double lf_offQueueHeading(const SimAircraft& aircraft, const core::Position& from, const core::Position& to) {
    return std::fabs(core::gf_angleDifference(lf_queueHeading(aircraft), core::gf_initialBearing(from, to)));
}

// A record on the runway faster than the one before is noise of the slowing roll and keeps
// that speed. In the air the feed's speed is flown: capped there, the approach held the lowest
// speed seen, and real arrivals at 142-149 kt were flown at 119-139 kt, reaching the runway
// 250-480 m behind their records.
void lf_capLandingRollSpeed(TrackSample& n, const TrackSample& last) {
    if (!n.airborne && !last.airborne && n.groundSpeed_kt > last.groundSpeed_kt && n.groundSpeed_kt > 40.0)
        n.groundSpeed_kt = last.groundSpeed_kt;
}

// Approach and landing roll: samples that would turn the aircraft around are dropped.
bool lf_headingJumpRules(SimAircraft& aircraft, TrackSample& n) {
    auto& samples = aircraft.samples;
    if (n.position() == samples.back().position()) return false;
    constexpr double k90 = core::kPi / 2.0;
    if (samples.size() < 2) {
        const double off = lf_offHeading(aircraft, samples.front().position(), n.position());
        if (aircraft.motion.approach && off >= k90) return false;
        if (aircraft.motion.landingRoll && off >= 150.0 * core::kRadiansPerDegree) {
            if (aircraft.motion.curveRunning) return false;
            TrackSample here = samples.front();
            here.lat_deg = aircraft.lat_deg;
            here.lon_deg = aircraft.lon_deg;
            here.dueTick = lf_currentTick() + 1;
            samples.assign(1, here);
        }
    } else if (lf_offQueueHeading(aircraft, samples.back().position(), n.position()) >= k90) {
        samples.pop_back();
        if (samples.size() == 2 && lf_offQueueHeading(aircraft, samples.back().position(), n.position()) >= k90)
            samples.pop_back();
    }
    if (aircraft.motion.curveRunning && !aircraft.motion.smoothStop) lf_cutCurve(aircraft);
    const TrackSample& last = samples.back();
    if (n.position() == last.position())
        n.stationary = true;
    else
        lf_capLandingRollSpeed(n, last);
    return true;
}

// The records of the runway run that arrived in the landing roll had their speeds held to the
// slowing roll's; a touch-and-go gains speed again on the runway, as they said. Held, a
// touch-and-go's run stayed at 115 kt where the feed gained to 143 kt, and it lifted off 30 m
// behind its records.
void lf_restoreRunwaySpeeds(std::deque<TrackSample>& samples) {
    for (TrackSample& s : samples)
        if (!s.airborne && !s.stationary) s.groundSpeed_kt = std::max(s.groundSpeed_kt, s.reportedSpeed_kt);
}

void lf_touchAndGo(SimAircraft& aircraft) {
    lf_restoreRunwaySpeeds(aircraft.samples);
    aircraft.setPhase(PhaseTaxi);
    aircraft.motion.takeOffRoll = true;
    aircraft.motion.landingRoll = false;
    aircraft.motion.approach = false;
    aircraft.motion.landed = false;
    lf_sendThrottle(aircraft, 3);
    lf_sendSpoilers(aircraft, false);
    lf_sendFlaps(aircraft, kTouchAndGoFlaps);
    lf_sendLights(aircraft, {1, 1, 1, 1, 1, 1, 0});
}

// Two records at 43 kt or more start the take-off roll only while the aircraft gains speed. A
// late arrival slowing from 118 to 70 kt on the runway was taken for a take-off: the roll
// stayed on for 460 s of taxiing, and when the records ran out the prolonged roll took it off
// from the taxiway.
bool lf_acceleratesForTakeOff(const TrackSample& previous, const TrackSample& n) {
    return previous.groundSpeed_kt >= kTakeOffRollSpeed_kt && n.groundSpeed_kt >= kTakeOffRollSpeed_kt &&
           n.groundSpeed_kt > previous.groundSpeed_kt;
}

// How far a sample lies from where the line between two others puts it at its record time;
// negative when its time does not lie between theirs.
double lf_offLine_nm(const TrackSample& x, const TrackSample& a, const TrackSample& b) {
    const double span_s = b.recordTime_s - a.recordTime_s;
    const double into_s = x.recordTime_s - a.recordTime_s;
    if (span_s <= 0.0 || into_s <= 0.0 || into_s >= span_s) return -1.0;
    const double f = into_s / span_s;
    return core::gf_distanceNm({a.lat_deg + f * (b.lat_deg - a.lat_deg), a.lon_deg + f * (b.lon_deg - a.lon_deg)},
                               x.position());
}

// A curve onto the runway to where the take-off roll begins runs on while the records of the
// roll come in (they lie down the runway, beyond its end). Cut by each of them and planned again
// from where it was, a departure taxiing at 9 kt whose next record came 35 s later rolling on the
// runway turned its nose at the curve's first rate while the new legs led it sideways toward
// the runway, and the vehicle driving it swung through 151° on a 121° runway to catch up.
bool lf_keepsItsCurveOntoTheRunway(const SimAircraft& aircraft) {
    return aircraft.motion.curveOntoTheRunway && !aircraft.motion.landed;
}

// One record off the track that the records after it contradict: the feed's glitch. A real
// glitch 280 m off the track swung the heading 56° -> 30° -> 90° and left the aircraft 592 m
// off. The queued sample M before the newest one N is dropped when it lies far off the line
// from its predecessor to N while N lies on the line from that predecessor to the new record
// (a turn or a real jump moves N as well). M is never the sample the aircraft flies to now.
bool lf_dropContradictedOutlier(SimAircraft& aircraft, const TrackSample& next) {
    auto& samples = aircraft.samples;
    if (samples.size() < 3 || next.stationary) return false;
    const std::size_t at = samples.size() - 2;
    const TrackSample& l = samples[at - 1];
    const TrackSample& m = samples[at];
    const TrackSample& n = samples[at + 1];
    for (const TrackSample* s : {&l, &m, &n})
        if (s->stationary || s->airborne != next.airborne) return false;
    if (next.recordTime_s - l.recordTime_s > kOutlierSpan_s) return false;
    const double limit_nm = next.airborne ? kAirOutlier_nm : kGroundOutlier_nm;
    if (lf_offLine_nm(m, l, n) <= limit_nm) return false;
    const double nOff_nm = lf_offLine_nm(n, l, next);
    if (nOff_nm < 0.0 || nOff_nm > limit_nm / 2.0) return false;
    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// The samples after a stop, N last, each lie farther from the stop than the one before: the
// aircraft sets off (a take-off roll, a taxi), it does not come back. At the service's cadence
// the first records of a start lie within 22 m and 15 s of the stop; taken for a detour, they
// were cut again and again, and the aircraft then ran the long leg from the stop at 145-200 kt.
bool lf_leavesStop(const std::deque<TrackSample>& samples, std::size_t stopIndex, const TrackSample& n) {
    const core::Position stop = samples[stopIndex].position();
    double last_nm = 0.0;
    for (std::size_t i = stopIndex + 1; i < samples.size(); ++i) {
        const double d_nm = core::gf_distanceNm(stop, samples[i].position());
        if (d_nm <= last_nm) return false;
        last_nm = d_nm;
    }
    return core::gf_distanceNm(stop, n.position()) > last_nm;
}

// The speeds the records report since a stop rise, N's above the stop's: the aircraft sets off
// (a take-off roll from a standstill). Its first records lie within the feed's noise of the
// stop, nearer and farther by turns; taken for a detour they were cut, and the roll began
// at its 43 kt record, 12 s into it.
bool lf_gainsSpeedFromStop(const std::deque<TrackSample>& samples, std::size_t stopIndex, const TrackSample& n) {
    double last_kt = samples[stopIndex].groundSpeed_kt;
    for (std::size_t i = stopIndex + 1; i < samples.size(); ++i) {
        if (samples[i].groundSpeed_kt < last_kt) return false;
        last_kt = samples[i].groundSpeed_kt;
    }
    return n.groundSpeed_kt >= last_kt && n.groundSpeed_kt > samples[stopIndex].groundSpeed_kt;
}

// The records stop (N stationary) while the aircraft still taxis to its last moving sample,
// farther off than the feed's scatter: it taxis on there and stops, slowing evenly (the stop
// ahead is planned from where it is on the next tick). Made due at once, that sample's stop
// held the aircraft where it was: an arrival behind its records after an outage of the
// service, whose records came back standing on its stand, stopped 46-98 m short of it and
// stayed there. True when it taxis on.
bool lf_taxiOnToTheStop(SimAircraft& aircraft) {
    if (!aircraft.onGround || !lf_inSimulator(aircraft) || aircraft.motion.curveRunning) return false;
    if (core::gf_distanceNm(aircraft.position(), aircraft.samples.front().position()) <= kFeedScatter_nm) return false;
    lf_planAgainFromHere(aircraft);
    return true;
}

// A taxi whose records fell silent goes on for some seconds and is then held where it got to
// (lf_prolongTrack). A record that moves on, coming while the aircraft is still slowing to that
// hold, ends it: the aircraft taxis on from where it is, on the next tick, as if the record had
// come a moment sooner. Held, a departure taxiing at 9 kt whose record 37 s later rolled down
// the runway came 0.5 s after the hold was planned (an answer of the service 1.5 s late): it
// stopped, stood 16 s, lined up and rolled 290 m behind its records.
void lf_endTaxiHoldInSilence(SimAircraft& aircraft, const TrackSample& n) {
    auto& samples = aircraft.samples;
    if (!aircraft.onGround || aircraft.phase != PhaseTaxi || aircraft.curveCounter <= 0 || n.stationary ||
        aircraft.motion.takeOffRoll || aircraft.motion.landingRoll || samples.size() != 1)
        return;
    TrackSample& hold = samples.front();
    if (!hold.stationary || hold.reportedSpeed_kt <= 0.0 || hold.dueTick <= lf_currentTick()) return;
    hold.stationary = false;
    hold.groundSpeed_kt = hold.reportedSpeed_kt;
    hold.dueTick = lf_currentTick() + 1;
}

// Step 7: N joins the queue.
void lf_append(SimAircraft& aircraft, TrackSample n) {
    auto& samples = aircraft.samples;
    lf_endTaxiHoldInSilence(aircraft, n);
    lf_endTaxiRunOnForARecordAfterAGap(aircraft, n);
    const TrackSample& m = samples.back();
    if (!n.airborne && !m.stationary && !m.airborne) {
        // A stop (N stationary) reported while the way to it is still queued (the feed runs
        // 30 s ahead of the aircraft) is reached along that way, the queue kept: cut to its
        // oldest sample, the queue lost a taxi's last turn, and an aircraft lining up ran
        // straight across the corner to where the feed stopped, standing there sideways to the
        // runway until its take-off roll.
        if (!n.stationary) {
            // Back at a stop a few samples ago: what was reported since is a detour of the feed.
            for (std::size_t back = 3; back <= 7 && back <= samples.size(); ++back) {
                const std::size_t index = samples.size() - back;
                const TrackSample& stop = samples[index];
                if (!stop.stationary || lf_leavesStop(samples, index, n) || lf_gainsSpeedFromStop(samples, index, n))
                    continue;
                if (core::gf_distanceNm(stop.position(), n.position()) <= kReturnToStop_nm ||
                    n.dueTick - stop.dueTick < kRecentStop_ticks) {
                    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(index) + 1, samples.end());
                    break;
                }
            }
        }
    }
    // A wait (a prolonged stop at a stand or after a push back) ends when the feed moves on.
    if (samples.size() == 1 && samples.front().stationary && !n.stationary)
        samples.front().dueTick = std::min(samples.front().dueTick, std::max(n.dueTick - 1, lf_currentTick() + 1));
    n.dueTick = std::max(n.dueTick, samples.back().dueTick + 1);
    n.afterASilence = aircraft.curveCounter != 0;  // the track was prolonged, or held at its run-on's end
    aircraft.curveCounter = 0;  // the feed speaks again
    const TrackSample previous = samples.back();
    samples.push_back(n);
    gf_readFeedWindow(samples);

    if (aircraft.onGround && lf_inSimulator(aircraft) && !aircraft.motion.takeOffRoll) {
        const std::size_t size = samples.size();
        if (aircraft.motion.landingRoll) {
            // Still fast from the landing: only two airborne samples make it a touch-and-go.
            if (size >= 2 && samples[size - 1].airborne && samples[size - 2].airborne) lf_touchAndGo(aircraft);
        } else if (aircraft.phase == PhaseTaxi && (lf_acceleratesForTakeOff(previous, n) || n.airborne))
            lf_startTakeOffRoll(aircraft);
    }
    if (samples.size() == 2 && !samples[0].stationary && samples[1].stationary && !lf_taxiOnToTheStop(aircraft)) {
        samples[0].dueTick = lf_currentTick() + 1;
        samples[0].groundSpeed_kt = samples[1].groundSpeed_kt;
    }
}

// Phases 5 and 6: is the aircraft leaving its stand? True when N is to be appended.
bool lf_departureStep(SimAircraft& aircraft, TrackSample& n) {
    // Already leaving: what the feed reports until the aircraft moves is its way out, however
    // far it goes meanwhile.
    if (aircraft.motion.departing) return true;
    aircraft.reportedAtStand = true;
    const core::Position stand{aircraft.standLat_deg, aircraft.standLon_deg};
    const double dist_nm = core::gf_distanceNm(stand, n.position());
    DepartureWatch watch{aircraft.motion.departFirst_nm, aircraft.motion.departLast_nm, aircraft.motion.departMoves};
    const bool goingToStand = aircraft.phase == PhaseToStand;
    const DepartureVerdict verdict = lf_departureTest(watch, dist_nm, aircraft.size, goingToStand);
    aircraft.motion.departFirst_nm = watch.firstDist_nm;
    aircraft.motion.departLast_nm = watch.lastDist_nm;
    aircraft.motion.departMoves = watch.moves;
    switch (verdict) {
        case DepartureVerdict::Stays:
            aircraft.arrivalTime = std::chrono::steady_clock::now().time_since_epoch().count();
            return false;
        case DepartureVerdict::TaxisAgain:
            aircraft.setPhase(PhaseTaxi);
            lf_releaseStand(aircraft.standId);
            aircraft.standId = 0;
            return true;
        case DepartureVerdict::Remove: lf_removeAircraft(aircraft); return false;
        case DepartureVerdict::Departs: break;
    }
    n.stationary = false;
    aircraft.motion.departing = true;
    if (aircraft.phase != PhaseAtStand) aircraft.setPhase(PhaseAtStand);
    return true;
}

// Phase 1: the pushed-back aircraft waits until the feed shows it well away.
bool lf_waitEnds(SimAircraft& aircraft, TrackSample& n) {
    const double d_nm = core::gf_distanceNm(aircraft.position(), n.position());
    const double size = aircraft.size;
    if ((d_nm <= 2.75 * size || d_nm <= aircraft.motion.pushBackDist_nm) && d_nm <= 6.0 * size) {
        aircraft.motion.pushBackDist_nm = d_nm;
        return false;
    }
    n.stationary = false;
    if (aircraft.motion.curveRunning) lf_cutCurve(aircraft);
    aircraft.motion.pushBackCountdown = 0;
    aircraft.setPhase(PhaseTaxi);
    return true;
}

}  // namespace

namespace {

constexpr double kSpeedNoiseWithin_s = 10.0;  // records further apart may have been cut by an outage
constexpr double kSpeedNoiseScatter_m = 30.0;  // the two positions' scatter of some 10 m each, and more
constexpr double kSpeedNoiseRoll_kt = 30.0;    // a pace of the runway, not of a taxi's stop
// What a roll's records gain at most (their speeds lag their positions by a second or so):
// farther is a jump of the feed.
constexpr double kSpeedNoiseGain_ktps = 8.0;

// Changed from taking each record's speed as it comes: on a runway's roll, a record whose speed
// its own position contradicts (farther from the record before than any even change between
// their two speeds goes in their time, beyond the positions' scatter, yet within what a roll
// gains) takes the speed its position gives. A real departure's record at 0 kt, 232 m beyond
// the one at 46 kt 6 s before (75 kt by its position), braked the aircraft to a stop on the
// runway, where it stood 30 s while its records climbed away.
void lf_takeSpeedFromOwnPosition(const SimAircraft& aircraft, TrackSample& n) {
    if (n.airborne || aircraft.samples.empty()) return;
    const TrackSample& m = aircraft.samples.back();
    const double span_s = n.recordTime_s - m.recordTime_s;
    if (m.airborne || m.stationary || m.groundSpeed_kt < kSpeedNoiseRoll_kt || span_s <= 1.0 || span_s > kSpeedNoiseWithin_s)
        return;
    const double moved_m =
        core::gf_distanceNm(n.recordPosition.value_or(n.position()), m.recordPosition.value_or(m.position())) * core::kMetresPerNm;
    const double even_m = (m.groundSpeed_kt + n.groundSpeed_kt) / 2.0 * span_s * core::kMetresPerNm / 3600.0;
    const double moved_kt = moved_m / core::kMetresPerNm * 3600.0 / span_s;
    const double rollReach_m =
        (m.groundSpeed_kt + kSpeedNoiseGain_ktps * span_s / 2.0) * span_s * core::kMetresPerNm / 3600.0;
    if (moved_m <= even_m + kSpeedNoiseScatter_m || moved_m > rollReach_m + kSpeedNoiseScatter_m) return;
    n.groundSpeed_kt = moved_kt;
    n.reportedSpeed_kt = moved_kt;
}

}  // namespace

void lf_applyTrafficUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    auto& samples = aircraft.samples;
    if (samples.size() > kMaxTrackSamples) {
        lf_removeAircraft(aircraft);
        return;
    }
    TrackSample n = TrackSample::from(record);
    n.recordPosition = n.position();
    lf_takeSpeedFromOwnPosition(aircraft, n);
    gf_smoothFeedPosition(aircraft, n);
    lf_keepAltitudeLeftOut(aircraft, n);
    if (samples.empty()) {
        samples.push_back(n);
        return;
    }
    switch (aircraft.phase) {
        case PhaseNew:
            if (lf_passesSampleCheck(aircraft, n)) {
                lf_dropContradictedOutlier(aircraft, n);
                lf_append(aircraft, n);
            }
            return;
        case PhaseToStand:
        case PhaseAtStand:
            if (!lf_inSimulator(aircraft)) return;
            if (lf_departureStep(aircraft, n)) lf_append(aircraft, n);
            return;
        case PhasePushBack:
            if (aircraft.motion.pushBackCountdown == 2 && n.groundSpeed_kt > 0.0) {
                // The nose turns the way the tail's track turns, seen from the reverse heading.
                // Only a heading the feed sent counts: one made from the track points to the tail.
                aircraft.motion.pushBackTurnRight =
                    record.headingGiven && n.trueHeading_rad
                        ? core::gf_angleDifference(aircraft.heading_rad, *n.trueHeading_rad) > 0.0
                        : core::gf_angleDifference(lf_wrapHeading(aircraft.heading_rad + core::kPi),
                                                   n.track_deg * core::kRadiansPerDegree) > 0.0;
            }
            return;
        case PhasePushedBack:
            if (lf_waitEnds(aircraft, n)) lf_append(aircraft, n);
            return;
        default: break;
    }
    lf_dropContradictedOutlier(aircraft, n);
    if (aircraft.motion.approach || aircraft.motion.landingRoll) {
        if (lf_headingJumpRules(aircraft, n)) lf_append(aircraft, n);
        return;
    }
    if (!lf_passesSampleCheck(aircraft, n)) return;
    // A stop stays a stop: what the feed reports after it starts from there.
    if (aircraft.motion.curveRunning && !aircraft.motion.smoothStop && aircraft.onGround &&
        !lf_keepsItsCurveOntoTheRunway(aircraft)) {
        if (lf_offHeading(aircraft, samples.back().position(), n.position()) >= 100.0 * core::kRadiansPerDegree)
            return;
        lf_cutCurve(aircraft);
    }
    lf_append(aircraft, n);
    if (lf_inSimulator(aircraft)) lf_lineUpWhileWaiting(aircraft);  // the records may show its roll ahead now
}

}  // namespace traffic
