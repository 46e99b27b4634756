// The lift-off: when a take-off roll leaves the ground, how steep it climbs away, and how the
// first seconds in the air take up what the roll left to catch up. An airliner rotates at its
// lift-off speed, not when its records turn airborne: records cut by an outage of the service
// may go from a roll at 69 kt to airborne 22 s later, and lifted off at once, departures left
// the ground at 25-107 kt.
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

constexpr double kLiftOffMaxClimb_fpm = 5000.0;
constexpr double kLiftOffMinClimb_ft = 0.1;       // per tick, 600 ft/min
// No airliner of the feed's types leaves the ground slower than 120 kt over its last second on
// the ground: it rotates a little faster, its wheels leave the ground most of a second later,
// and a roll gaining 5 kt/s reads 2.5 kt below its speed over that second. Rotated at 120.0 kt,
// a departure rolled its last second on the ground at 117.4 kt.
constexpr double kAirlinerLiftOffFloor_kt = 125.0;
constexpr double kAirlinerLiftOffCeiling_kt = 180.0;
constexpr double kClimbOutGain_ktps = 2.0;          // an airliner gains 1-3 kt/s in its first climb

bool lf_isAirliner(const SimAircraft& aircraft) {
    return aircraft.category == core::Buzjets || aircraft.category == core::Large || aircraft.category == core::Heavy;
}

// The speed of the step the aircraft runs this tick (knots).
double lf_stepSpeed_kt(const SimAircraft& aircraft) {
    const core::Position here = aircraft.position();
    return core::gf_distanceNm(here, {here.lat_deg + aircraft.motion.latStep_deg, here.lon_deg + aircraft.motion.lonStep_deg}) *
           kTicksPerHour;
}

// Where the records left the ground from their first airborne record alone (no roll's records to
// gain from): across an outage of the service that record may be well into the climb, its speed
// gained since the lift-off. Up more
// than a record's interval of climb (the service sends one every 2 s), its speed is taken back
// by an airliner's first-climb gain over the seconds its climb took to get there. The demo's
// DLH150, its roll's records cut at 94 kt, got its next record 459 ft up at 168.5 kt, some 11 s
// after its records had left the ground at 150-160 kt; lifted off at 168.5 kt, it rolled on
// 400 m beyond them, past an arrival still on the runway.
double lf_speedWhereRecordsLeftTheGround_kt(const SimAircraft& aircraft, const TrackSample& firstAirborne) {
    constexpr double kWellIntoTheClimb_ft = 200.0;
    constexpr double kSlowestClimbOut_fpm = 1000.0;
    const double height_ft = firstAirborne.alt_ft - lf_groundElevation_ft(aircraft);
    if (height_ft <= kWellIntoTheClimb_ft) return firstAirborne.groundSpeed_kt;
    const double climbing_s = height_ft / std::max(firstAirborne.verticalRate_fpm, kSlowestClimbOut_fpm) * 60.0;
    return firstAirborne.groundSpeed_kt - kClimbOutGain_ktps * climbing_s;
}

// A lift-off speed and what it was reckoned from.
struct LiftOff {
    double speed_kt = 0.0;
    LiftOffAim aim = LiftOffAim::None;
};

// The gain of the take-off roll's records (knots per second) over the seconds noted, within an
// airliner's roll; none over too short a roll.
std::optional<double> lf_rollRecordsGain_ktps(const RollRecords& roll) {
    constexpr double kRollGainSpan_s = 4.0;
    constexpr double kRollGainMin_ktps = 2.0;
    constexpr double kRollGainMax_ktps = 5.0;
    const double span_s = roll.lastTime_s - roll.firstTime_s;
    if (roll.firstTime_s < 0.0 || span_s < kRollGainSpan_s) return std::nullopt;
    return std::clamp((roll.last_kt - roll.first_kt) / span_s, kRollGainMin_ktps, kRollGainMax_ktps);
}

// Changed from the step it runs this tick: an airliner rotates at the speed the simulator shows
// it at, the vehicle's where one drives it on the ground. The leg past a roll's last record runs
// at its end speed from its first step: a demo's A21N replayed, its records cut at 119 kt and
// reached at 130 kt (catching up on them), stepped at 141.8 kt while the vehicle rolled at
// 129.8 kt, and the rotation check, reading the step, lifted it off there (shown at 136 kt over
// its last second on the ground).
double lf_rollingSpeed_kt(const SimAircraft& aircraft) {
    constexpr double kKnotsPerMps = 3600.0 / core::kMetresPerNm;
    if (aircraft.onGround && aircraft.vehicle.active) return std::fabs(aircraft.vehicle.speed_mps) * kKnotsPerMps;
    return lf_stepSpeed_kt(aircraft);
}

// Changed from rotating as soon as it rolls at its type's speed: rolling on past its last roll
// record (none airborne queued yet), an airliner rotates no sooner than its records' roll, run on
// at their own gain from the last of them, reaches that speed. Having caught up on its records,
// an aircraft reaches their last one faster than they were there: the same A21N, gaining 5 kt/s
// on from 130 kt, rolled at its type's 140 kt 2 s past its last roll record, where its records'
// roll (3.75 kt/s) was at 127 kt and left the ground near 150 kt 6 s later; its airborne records
// came back 0.03 s before it reached 140 kt, and with the first of them lost it lifted off at
// 142 kt before they came. No wait without a gain of its roll's records, nor beyond the airliners' ceiling.
bool lf_aheadOfItsRecordsRoll(const SimAircraft& aircraft, double rotation_kt) {
    const RollRecords& roll = aircraft.motion.rollRecords;
    const std::optional<double> gain_ktps = lf_rollRecordsGain_ktps(roll);
    if (!gain_ktps || lf_rollingSpeed_kt(aircraft) >= kAirlinerLiftOffCeiling_kt) return false;
    const double since_s = std::max(0, lf_currentTick() - roll.lastTick) / 100.0;
    return roll.last_kt + *gain_ktps * since_s < rotation_kt;
}

// Whether the aircraft rolls fast enough to rotate, from `from_kt`, toward the lift-off aimed at.
bool lf_fastEnoughToRotate(const SimAircraft& aircraft, double from_kt, LiftOffAim aim) {
    if (lf_rollingSpeed_kt(aircraft) < from_kt) return false;
    return aim != LiftOffAim::PastRecords || !lf_aheadOfItsRecordsRoll(aircraft, from_kt);
}

// The climb of the airborne records from samples[first] on (feet per minute): by their
// altitudes where the next one is airborne and later, else by the record's vertical rate.
double lf_recordsClimb_fpm(const std::deque<TrackSample>& samples, std::size_t first) {
    const TrackSample& up = samples[first];
    if (first + 1 < samples.size() && samples[first + 1].airborne && samples[first + 1].recordTime_s > up.recordTime_s)
        return (samples[first + 1].alt_ft - up.alt_ft) / (samples[first + 1].recordTime_s - up.recordTime_s) * 60.0;
    return up.verticalRate_fpm;
}

// Changed from lifting off at the first airborne record's speed, or at once from 125 kt on:
// across records cut by an outage of the service (the roll's last record on the ground more than
// 10 s before the first airborne one) the roll left the ground where a climb at the records' rate
// back from that record meets the ground, and it reached its lift-off speed there gaining as its
// records gained. A demo's A21N whose records rolled at 3.75 kt/s to 119 kt and came back 32 s
// later 990 ft up at 172 kt, climbing 2,500 ft/min, left the ground by them some 8 s after its
// last roll record, near 150 kt; lifted off at once from 125 kt, it left the ground at 126 kt.
// Not below the airliners' floor, nor above the first airborne record's speed; none without a
// roll's records to gain from, or a climb to reckon back with.
std::optional<double> lf_liftOffAcrossCutRecords_kt(const SimAircraft& aircraft, std::size_t first) {
    constexpr double kSlowestClimbOut_fpm = 500.0;
    // Further apart than the service's records ever are (2-9 s): at an even 6 s, records lift off
    // within a record of the truth, and the aircraft lifts off with them.
    constexpr double kCutBeforeLiftOff_s = 10.0;
    const RollRecords& roll = aircraft.motion.rollRecords;
    const TrackSample& up = aircraft.samples[first];
    const double cut_s = up.recordTime_s - roll.lastTime_s;
    const std::optional<double> gain_ktps = lf_rollRecordsGain_ktps(roll);
    if (roll.lastTime_s < 0.0 || cut_s <= kCutBeforeLiftOff_s || !gain_ktps) return std::nullopt;
    const double climb_fpm = std::min(lf_recordsClimb_fpm(aircraft.samples, first), kLiftOffMaxClimb_fpm);
    if (climb_fpm < kSlowestClimbOut_fpm) return std::nullopt;
    const double ground_ft = aircraft.motion.airportGround_ft.value_or(aircraft.alt_ft);  // rolling: about the ground's
    const double height_ft = std::max(0.0, up.alt_ft - ground_ft);
    const double rolled_s = std::clamp(cut_s - height_ft / climb_fpm * 60.0, 0.0, cut_s);
    const double top_kt = std::min(kAirlinerLiftOffCeiling_kt, std::max(kAirlinerLiftOffFloor_kt, up.groundSpeed_kt));
    return std::clamp(roll.last_kt + *gain_ktps * rolled_s, kAirlinerLiftOffFloor_kt, top_kt);
}

// Changed from the airliners' floor: rolling on past its last record (none airborne queued, the
// roll prolonged), an airliner rotates at its type's lift-off speed, not below the floor. At
// the floor, a demo's A21N whose records were cut at 119 kt lifted off at 126 kt, 2 s before its
// airborne records came back at 172 kt.
double lf_liftOffPastRecords_kt(const SimAircraft& aircraft) {
    return std::clamp(lf_takeOffSpeed_kt(aircraft.category), kAirlinerLiftOffFloor_kt, kAirlinerLiftOffCeiling_kt);
}

// The speed an airliner lifts off at where its records turn airborne: the first airborne
// record's (its climb-out then goes on at the records' speeds), not below 120 kt and not above
// what a roll reaches (a record far on across an outage may be fast); across records cut by an
// outage, where they left the ground (lf_liftOffAcrossCutRecords_kt). Rolling on past its
// records (none airborne queued, the roll prolonged), at an airliner's rotation speed
// (lf_liftOffPastRecords_kt): lifted off at once, a departure whose records ended on its roll at
// 112 kt left the ground at 60 kt. None for other aircraft (a light aircraft or a helicopter)
// and for a roll that no longer runs on (its queued records stop).
LiftOff lf_airlinerLiftOff(const SimAircraft& aircraft, std::size_t from) {
    if (!lf_isAirliner(aircraft)) return {};
    const auto& samples = aircraft.samples;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (samples[i].stationary) return {};
        if (!samples[i].airborne) continue;
        if (const std::optional<double> cut_kt = lf_liftOffAcrossCutRecords_kt(aircraft, i))
            return {*cut_kt, LiftOffAim::AcrossCutRecords};
        return {std::clamp(lf_speedWhereRecordsLeftTheGround_kt(aircraft, samples[i]), kAirlinerLiftOffFloor_kt,
                           kAirlinerLiftOffCeiling_kt),
                LiftOffAim::WithRecords};
    }
    if (!aircraft.motion.takeOffRoll || samples.empty()) return {};
    return {lf_liftOffPastRecords_kt(aircraft), LiftOffAim::PastRecords};
}

// The speed from which the rotation check lifts off at once: with its records, the airliners'
// floor (it lifts off as they turn airborne); else the speed reckoned (records cut or ended).
double lf_rotatesFrom_kt(const LiftOff& liftOff) {
    return liftOff.aim == LiftOffAim::WithRecords ? kAirlinerLiftOffFloor_kt : liftOff.speed_kt;
}

// An airliner climbing away slows no lower than its lift-off floor: an airborne record slower
// than that (a departure's first, at 106 kt after a roll's record at 0 kt) is the feed's noise.
// Slowing toward it from its rotation, a departure left the ground at 117 kt. Others: no floor.
double lf_slowestClimbOut_kt(const SimAircraft& aircraft) {
    return lf_isAirliner(aircraft) ? kAirlinerLiftOffFloor_kt : 0.0;
}

// Lifted off behind its records (it rolled on to its lift-off speed while they turned airborne),
// the aircraft runs the rest of its leg gaining as an airliner does in its first climb: the
// leg's even gain, planned for the roll, would go on at a roll's 4-6 kt/s in the air. Its next
// sample becomes due when the aircraft gets there (the later ones keep their legs' times); the
// air steps after it take up the delay within an airliner's rates.
// The sample run to is samples[index] (1 at a sample step, 0 between them).
void lf_climbOutAtAnAirlinersGain(SimAircraft& aircraft, std::size_t index) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    if (samples.size() <= index || motion.stepGainTicks <= 0) return;
    const std::int32_t now = lf_currentTick();
    const TrackSample& next = samples[index];
    const double length_nm = core::gf_distanceNm(aircraft.position(), next.position());
    const double from_kt = lf_stepSpeed_kt(aircraft);
    if (length_nm <= 0.0 || from_kt <= 0.0) return;
    const double leg_s = std::max(kMinLegTicks, next.dueTick - now) / 100.0;
    const double even_kt = 2.0 * length_nm * 3600.0 / leg_s - from_kt;  // the end speed of an even change
    const double gain_ktps = (even_kt - from_kt) / leg_s;
    if (std::fabs(gain_ktps) <= kClimbOutGain_ktps) return;
    // The speed changes at an airliner's rate toward the next record's, then holds it.
    const double rate_ktps = std::copysign(kClimbOutGain_ktps, gain_ktps);
    const double end_kt = gain_ktps > 0.0 ? std::max(from_kt, next.groundSpeed_kt)
                                          : std::min(from_kt, std::max(next.groundSpeed_kt, lf_slowestClimbOut_kt(aircraft)));
    const double v_nmps = from_kt / 3600.0;
    const double a_nmps2 = rate_ktps / 3600.0;
    double change_s = (end_kt - from_kt) / rate_ktps;
    double changing_nm = v_nmps * change_s + a_nmps2 * change_s * change_s / 2.0;
    if (changing_nm > length_nm) {  // the leg ends while the speed still changes
        const double disc = v_nmps * v_nmps + 2.0 * a_nmps2 * length_nm;
        change_s = disc > 0.0 ? (std::sqrt(disc) - v_nmps) / a_nmps2 : change_s;
        changing_nm = length_nm;
    }
    const double held_s = end_kt > 0.0 ? (length_nm - changing_nm) * 3600.0 / end_kt : 0.0;
    const auto ticks = std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround((change_s + held_s) * 100.0)));
    if (ticks > next.dueTick - now) lf_delayNextSample(samples, now + ticks, index);
    else samples[index].dueTick = now + ticks;
    // Steps along the leg: the first at the speed flown, growing (or shrinking) per tick while
    // the speed changes.
    const double north = (next.lat_deg - aircraft.lat_deg) / length_nm;
    const double east = (next.lon_deg - aircraft.lon_deg) / length_nm;
    const double first_nm = from_kt / kTicksPerHour;
    const double gain_nm = rate_ktps / kTicksPerHour / 100.0;
    motion.latStep_deg = north * first_nm;
    motion.lonStep_deg = east * first_nm;
    motion.latStepGain_deg = north * gain_nm;
    motion.lonStepGain_deg = east * gain_nm;
    motion.stepGainTicks = std::max(0, static_cast<std::int32_t>(std::lround(change_s * 100.0)));
}

}  // namespace

// The climb after lift-off from the altitudes of the feed's airborne samples, not from their
// vertical rates: the first airborne records of a real departure showed -64 and -128 ft/min
// (noise at rotation), and the category's default climb left the aircraft 1,548 ft below the
// feed when its climb-out ended. The rate over the queued airborne samples, from the aircraft's
// altitude, within the category's climb step and the steepest climb an airliner flies.
double lf_liftOffClimbStep(const SimAircraft& aircraft, double categoryStep_ft, std::size_t from) {
    const auto& samples = aircraft.samples;
    const TrackSample* last = nullptr;
    for (std::size_t i = from; i < samples.size(); ++i)
        if (samples[i].airborne && !samples[i].stationary) last = &samples[i];
    if (last == nullptr) return categoryStep_ft;
    const std::int32_t ticks = std::max(kMinLegTicks, last->dueTick - lf_currentTick());
    const double step_ft = (last->alt_ft - aircraft.alt_ft) / ticks;
    return std::clamp(step_ft, std::min(categoryStep_ft, kLiftOffMinClimb_ft), kLiftOffMaxClimb_fpm / 6000.0);
}

// Changed from lifting off as soon as the records turn airborne: an airliner rolling slower than
// 120 kt (its roll cut by an outage of the service, the next record 22 s on and airborne) rolls
// on to the speed of its first airborne record, and the check is made each tick of the roll.
// Lifted off at once, such departures left the ground at 25, 69 and 107 kt. Across records cut
// by an outage, or past its last record, it rolls on to the speed reckoned for it there
// (lf_airlinerLiftOff), not only to the airliners' floor.
void lf_liftOffAtAnAirlinersSpeed(SimAircraft& aircraft, double climbStep_ft) {
    MotionState& motion = aircraft.motion;
    // Waiting already for a speed its airborne records gave, that stays the aim: the records past
    // the first (across the outage) are faster.
    LiftOff liftOff = lf_airlinerLiftOff(aircraft, 1);
    if (motion.liftOffAt_kt > 0.0 && motion.liftOffAim != LiftOffAim::PastRecords)
        liftOff = {motion.liftOffAt_kt, motion.liftOffAim};
    if (liftOff.speed_kt > 0.0 && !lf_fastEnoughToRotate(aircraft, lf_rotatesFrom_kt(liftOff), liftOff.aim)) {
        motion.liftOffAt_kt = liftOff.speed_kt;
        motion.liftOffAim = liftOff.aim;
        return;
    }
    motion.liftOffAt_kt = 0.0;
    motion.liftOffAim = LiftOffAim::None;
    lf_takeOff(aircraft, climbStep_ft);
    // Lifted off at once as well: the roll's leg, gaining 5 kt/s toward the first airborne
    // record, went on gaining so in the air (154 to 159 kt within a second after a lift-off).
    lf_climbOutAtAnAirlinersGain(aircraft, 1);
}

void lf_rotateWhenFastEnough(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (motion.liftOffAt_kt <= 0.0) return;
    // No longer a roll toward airborne records (stopped, or lifted off): nothing to wait for.
    const LiftOff now = lf_airlinerLiftOff(aircraft, 0);
    if (!aircraft.onGround || !motion.takeOffRoll || aircraft.phase == PhaseTakeOff || now.speed_kt <= 0.0) {
        motion.liftOffAt_kt = 0.0;
        motion.liftOffAim = LiftOffAim::None;
        return;
    }
    // Rolling on past its records when airborne ones come: it lifts off where they say.
    if (motion.liftOffAim == LiftOffAim::PastRecords && now.aim != LiftOffAim::PastRecords) {
        motion.liftOffAt_kt = now.speed_kt;
        motion.liftOffAim = now.aim;
    }
    if (!lf_fastEnoughToRotate(aircraft, motion.liftOffAt_kt, motion.liftOffAim)) return;
    motion.liftOffAt_kt = 0.0;
    motion.liftOffAim = LiftOffAim::None;
    lf_takeOff(aircraft, lf_liftOffClimbStep(aircraft, aircraft.motionFactor, 0));
    lf_climbOutAtAnAirlinersGain(aircraft, 0);
}

// The roll's records are noted from 43 kt on, each once (a prolonged copy keeps its record's
// time), to reckon the lift-off across records cut by an outage of the service.
void lf_noteRollRecord(SimAircraft& aircraft) {
    if (aircraft.samples.empty()) return;
    const TrackSample& left = aircraft.samples.front();
    RollRecords& roll = aircraft.motion.rollRecords;
    if (left.airborne || left.stationary || left.groundSpeed_kt < kTakeOffRollSpeed_kt || left.recordTime_s <= roll.lastTime_s)
        return;
    if (roll.firstTime_s < 0.0) {
        roll.firstTime_s = left.recordTime_s;
        roll.first_kt = left.groundSpeed_kt;
    }
    roll.lastTime_s = left.recordTime_s;
    roll.last_kt = left.groundSpeed_kt;
    roll.lastTick = lf_currentTick();
}

}  // namespace traffic
