// A landing roll whose records fall silent rolls out as they were rolling out: slowing at the
// rate they slowed at down to the pace an airliner takes its exit at, and on along the runway
// at that pace toward its exit, rather than stopping on the runway.
#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "core/aircraft_category.h"
#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kRollOutFrom_kt = 30.0;       // a record this fast is on the runway, rolling out
constexpr double kRollOutExit_kt = 20.0;       // an airliner leaves the runway at some 20 kt
constexpr double kRollOutSlowestRate_ktps = 1.0;  // slower, records still landing, not rolling out
constexpr double kRollOutFastestRate_ktps = 5.0;  // an airliner's brakes, hard
constexpr double kRollOutUnseenRate_ktps = 2.0;   // an autobrake's; no records told their rate
constexpr double kRollOutRateSpan_s = 6.0;        // records spanning less tell their noise
constexpr double kRunOnToTurnOff_m = 100.0;       // nearer, the turn-off is one curve from here
constexpr double kAlongTheRunway_rad = 8.0 * core::kRadiansPerDegree;  // a record's track this near: on along it

// The rate the queued records of the landing roll slow at, first to last of those on the runway
// with no records cut between them.
std::optional<double> lf_queuedRollOutRate_ktps(const std::deque<TrackSample>& samples) {
    if (samples.empty() || samples[0].airborne || samples[0].stationary || samples[0].reportedSpeed_kt < kRollOutFrom_kt)
        return std::nullopt;
    std::size_t last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const TrackSample& s = samples[i];
        if (s.airborne || s.stationary || s.reportedSpeed_kt < kRollOutFrom_kt ||
            s.recordTime_s - samples[i - 1].recordTime_s <= 0.0 ||
            s.recordTime_s - samples[i - 1].recordTime_s > kCutRecordsGap_s)
            break;
        last = i;
    }
    const double span_s = samples[last].recordTime_s - samples[0].recordTime_s;
    if (span_s < kRollOutRateSpan_s) return std::nullopt;
    return (samples[0].reportedSpeed_kt - samples[last].reportedSpeed_kt) / span_s;
}

}  // namespace

void lf_noteRollOutRate(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (!motion.landingRoll || !aircraft.onGround) return;
    if (const std::optional<double> rate_ktps = lf_queuedRollOutRate_ktps(aircraft.samples))
        motion.rollOutRate_ktps = std::clamp(*rate_ktps, kRollOutSlowestRate_ktps, kRollOutFastestRate_ktps);
}

std::optional<RunOn> lf_rollOutInSilence(const SimAircraft& aircraft, const TrackSample& last, double seconds) {
    // A light aircraft or a glider stops on the runway where it lands: it keeps slowing as before.
    if (!aircraft.motion.landingRoll || last.reportedSpeed_kt < kRollOutFrom_kt || aircraft.category == core::Light ||
        aircraft.category == core::Rotorcraft)
        return std::nullopt;
    const double from_kt = last.groundSpeed_kt;
    if (from_kt <= kRollOutExit_kt) return RunOn{from_kt, from_kt * seconds};
    const double rate_ktps = aircraft.motion.rollOutRate_ktps > 0.0 ? aircraft.motion.rollOutRate_ktps
                                                                     : kRollOutUnseenRate_ktps;
    const double slowing_s = std::min(seconds, (from_kt - kRollOutExit_kt) / rate_ktps);
    const double to_kt = from_kt - rate_ktps * slowing_s;
    return RunOn{to_kt, (from_kt + to_kt) / 2.0 * slowing_s + to_kt * (seconds - slowing_s)};
}

// Timed as one curve from where it rolled, at the turn-off's taxi pace, the demo's DAL1201 (its
// records back at 15 kt off the runway 470 m on) braked from 60 to 6 kt at once and crept on down
// the runway at 15 kt, 180 m behind its records.
bool lf_runsOnToItsTurnOff(const SimAircraft& aircraft, double toTurnOff_nm) {
    const auto& samples = aircraft.samples;
    return aircraft.motion.landingRoll && samples.size() >= 2 &&
           samples[1].recordTime_s - samples[0].recordTime_s > kCutRecordsGap_s &&
           toTurnOff_nm * core::kMetresPerNm > kRunOnToTurnOff_m;
}

// Rolling out when an outage of the service cut its records, which come back still on the runway
// slower than the roll's records (below 30 kt, short of its exit): the leg to that record is the
// landing roll's, along the runway and braking evenly to the record's speed across the cut. Run
// as a taxi's leg at its even pace, the demo's KLM195 (cut at 68.6 kt, back 22 s later at 28.3 kt
// 549 m on) braked at once to the leg's 48 kt and held it, came to its exit at 34 kt where its
// records turned off at 21 kt, and swung 25 m wide of their turn off the runway.
bool lf_rollsOutToASlowRecordAcrossACut(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (!aircraft.motion.landingRoll || samples.size() < 2) return false;
    const TrackSample& next = samples[1];
    return !next.airborne && !next.stationary && next.recordTime_s - samples[0].recordTime_s > kCutRecordsGap_s &&
           next.groundSpeed_kt < aircraft.motion.pace_nm * kTicksPerHour;
}

// A landing roll passes a record of its roll (30 kt or more, on along the runway) on the runway's
// line: no taxi's corner there toward the record after it, which the roll leaves the runway for
// where that record's way meets it (lf_turnOffAcrossCutRecords). Cornered as a taxi, an arrival
// first seen on its roll (its records 6 s apart, then an outage; the record after it on a
// taxiway 94 m right of the runway 480 m on) curved 11° off the runway at 89 kt and rolled on
// 8 m beside its line.
bool lf_passesARollRecordOnTheRunway(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    if (!motion.landingRoll || !motion.runwayPoint || samples.size() < 2) return false;
    const TrackSample& record = samples[1];
    return !record.airborne && !record.stationary && record.groundSpeed_kt >= kRollOutFrom_kt &&
           std::fabs(core::gf_angleDifference(record.track_deg * core::kRadiansPerDegree, motion.runwayHeading_rad)) <=
               kAlongTheRunway_rad;
}

}  // namespace traffic
