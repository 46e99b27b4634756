// A taxi coming to its last record while its records are silent: where it went on from there
// nobody has reported, and the records that come back may lie on any taxiway off it.
#include <cstdint>
#include <optional>

#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// The feed runs some 30 s ahead of the aircraft, its records 2 s apart: the last one queued due
// this soon, no record has come for some 20 s.
constexpr std::int32_t kSilentWhenDueWithin_ticks = 10 * 100;
constexpr double kGapAbove_s = 10.0;  // records further apart on the ground: a gap

}  // namespace

// A pilot taxiing across a gap in the records takes the taxiways' corners on a taxi's radius,
// and the records that come back after it may turn off anywhere past that record: the taxi comes
// to it at a corner's pace, and runs on past it no faster. Come at its 30 kt, the demo's KLM1366, just off the runway on 283° when its
// records fell silent (replayed with the service gone at 50 s or 60 s for 30 s), had its next
// record come as it reached the last one: 20 s on, 258 m north on 038.6°, 75° off its nose with
// no corner ahead to turn at. Turning at 20°/s while braking from 29 kt, it swung 30 m wide of
// the way between the records, 25.1 m off the reported track, before it closed on that way at
// 45° and swung back across it.
std::optional<double> lf_paceIntoASilence_kt(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (aircraft.phase != PhaseTaxi || aircraft.samples.empty() || motion.takeOffRoll || motion.landingRoll ||
        lf_runsOnAsADeparturesRoll(aircraft))
        return std::nullopt;
    const TrackSample& last = aircraft.samples.back();
    if (last.stationary || last.airborne || last.dueTick - lf_currentTick() > kSilentWhenDueWithin_ticks)
        return std::nullopt;
    return kTaxiCornerPace_kt;
}

// A record after a gap coming while the taxi runs on in the silence (its leg's target the run-on's
// sample, which lies on along its nose) ends the run-on where the aircraft is, on the next tick,
// so that the way to that record is planned from there (lf_turnTowardTheRecordAcrossAGap, the
// corner of taxi_gap_corner.cpp), as if the record had come a moment sooner: the pilot turns off
// where the records show the taxi went, not 20 m on. Planned only once the motion had run on to
// that sample, the demo's KLM1366 (its record 258 m north on 038.6° coming 0.2 s after it passed
// its last one on 283°) ran on 13 m more and turned from there, 25.1 m off its records' track.
void lf_endTaxiRunOnForARecordAfterAGap(SimAircraft& aircraft, const TrackSample& n) {
    auto& samples = aircraft.samples;
    if (!aircraft.onGround || samples.size() != 1 || n.stationary || n.airborne || aircraft.motion.curveRunning ||
        !lf_paceIntoASilence_kt(aircraft) || !lf_runOnsRollOut_m(aircraft))
        return;
    TrackSample& runOn = samples.front();
    if (n.recordTime_s - runOn.recordTime_s <= kGapAbove_s || runOn.dueTick <= lf_currentTick() + 1) return;
    runOn.lat_deg = aircraft.lat_deg;
    runOn.lon_deg = aircraft.lon_deg;
    runOn.dueTick = lf_currentTick() + 1;
}

}  // namespace traffic
