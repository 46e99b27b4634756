// A take-off roll whose records fall silent: whether the silence finds the aircraft on its roll,
// and how its track runs on past its last record.
#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kKnotsPerMps = 3600.0 / core::kMetresPerNm;

}  // namespace

// The feed falling silent at a record on the ground at a roll's 43 kt or more (the roll's only
// one across outages of the service, at 74.5 kt) finds a departure on its take-off roll, flagged
// or not (a taxi at 30 kt is not): its track runs on as a roll's. The flag comes with the first
// leg at a roll's pace, after the aircraft reached that record; run on as a taxi's in a silence,
// a departure replayed from the demo's SAS706 braked from 37 to 27 kt toward a hold on the
// runway, the roll that followed set off from a standstill while the vehicle driving it rolled
// on, and the vehicle was put 300 m on within one frame. Not on a landing roll.
bool lf_silentOnADeparturesRoll(const SimAircraft& aircraft, const TrackSample& last) {
    const MotionState& motion = aircraft.motion;
    return motion.takeOffRoll || (!motion.landingRoll && !motion.landed && !last.airborne && !last.stationary &&
                                  std::max(last.groundSpeed_kt, last.reportedSpeed_kt) >= kTakeOffRollSpeed_kt);
}

// The queue run on past such a record: a roll's run-on, which ends in no hold. Read as a silent
// taxi's run-on (lf_runOnsRollOut_m), whose end the vehicle brakes to stop at, it braked a
// departure replayed from the demo's SAS706 on the runway, toward the end of its first sample
// past its roll's only record (74.5 kt), from 38 to 29 kt (from 51 to 36 kt after another turn
// onto the runway, while the motion ran on at 63 kt and left it 120 m behind).
bool lf_runsOnAsADeparturesRoll(const SimAircraft& aircraft) {
    return !aircraft.samples.empty() && lf_silentOnADeparturesRoll(aircraft, aircraft.samples.back());
}

// Changed from the speed steps past its last record (80, 110, 150 kt, each 3 s on): a take-off
// roll runs on from the speed it is shown at, gaining as an airliner does (3-4 kt/s), up to
// those steps. A departure replayed from the demo's SAS706, its roll's only record at 74.5 kt
// reached at 37 kt, ran its legs to the steps at their even 80-150 kt while the vehicle driving
// it rolled on at 37-40 kt; the rotation check, seeing the leg's pace, lifted it off there, and
// it left the ground at 62 kt (in the demo at 43 kt). The steps' vertical rate is kept: the
// lift-off it lets through waits for an airliner's speed (lf_liftOffAtAnAirlinersSpeed).
void lf_rollOnPastItsRecords(const SimAircraft& aircraft, TrackSample& prolonged, double seconds) {
    const ProlongedSpeed steps = lf_prolongTakeOffRoll(prolonged.groundSpeed_kt);
    // From the speed the simulator shows it at: the vehicle's, which gains within an airliner's
    // rates (the motion's legs to the prolonged samples run at their uneven pace).
    const double pace_kt = aircraft.vehicle.active ? std::fabs(aircraft.vehicle.speed_mps) * kKnotsPerMps
                                                   : aircraft.motion.pace_nm * kTicksPerHour;
    const double rolled_kt = pace_kt + lf_rollGainAcrossCutRecords_ktps(pace_kt) * seconds;
    prolonged.groundSpeed_kt = std::min(rolled_kt, steps.groundSpeed_kt);
    prolonged.verticalRate_fpm = steps.verticalRate_fpm;
}

}  // namespace traffic
