// A taxi coming to its last record while its records are silent: where it went on from there
// nobody has reported, and the records that come back may lie on any taxiway off it.
#include <cstdint>
#include <optional>

#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// An airliner's pace round a taxiway's corner (the silence's run-on goes on at it too): at it the
// tightest turn a taxi makes, some 20°/s, is a 20-25 m radius at the main gear.
constexpr double kCornerPace_kt = 15.0;
// The feed runs some 30 s ahead of the aircraft, its records 2 s apart: the last one queued due
// this soon, no record has come for some 20 s.
constexpr std::int32_t kSilentWhenDueWithin_ticks = 10 * 100;

}  // namespace

// A pilot taxiing across a gap in the records
// takes the taxiways' corners on a taxi's radius, and the records that come back after it may
// turn off anywhere past that record: the taxi comes to it at a corner's pace, and runs on past
// it no faster. Come at its 30 kt, the demo's KLM1366, just off the runway on 283° when its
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
    return kCornerPace_kt;
}

}  // namespace traffic
